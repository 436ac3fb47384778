/*
 * Supplies the settings panels of the generators through the builder interface. Only the mixer has
 * a panel, built by YMixerPanel; the other four requests throw an exception that names the
 * generator.
 */
#include "audio/panels/YGeneratorPanels.h"

#include "audio/panels/YMixerPanel.h"
#include "core/YException.h"
#include "core/YString.h"

namespace {

[[noreturn]] void NotBuilt(const char* which) {
    throw YException(YString(), YString("The settings panel of the ") + YString(which) + YString(" is not available."),
                     0);
}

}  // namespace

void YGeneratorPanels::BuildOscillator(YOscillatorAudioSource&, YControl*) {
    NotBuilt("oscillator");
}

void YGeneratorPanels::BuildNoise(YNoiseGeneratorAudioSource&, YControl*) {
    NotBuilt("noise generator");
}

void YGeneratorPanels::BuildEnvelope(YEnvelopeAudioFilter&, YControl*) {
    NotBuilt("envelope filter");
}

void YGeneratorPanels::BuildBandPass(YBandPassAudioFilter&, YControl*) {
    NotBuilt("band-pass filter");
}

void YGeneratorPanels::BuildMixer(YMixerAudioFilter& generator, YControl* parent) {
    YMixerPanel::Build(generator, parent);
}

void YGeneratorPanels::Install() {
    // The builder is registered by address, so it is static and outlives this call. Repeated calls
    // install the same object.
    static YGeneratorPanels panels;
    YGeneratorEditorBuilder::Install(&panels);
}
