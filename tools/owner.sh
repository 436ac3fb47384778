# Sourced by ./test and ./run in the repository. Below a folder of another
# account's, root's file operations act as that account (the file layer's
# rule, platform/YFileRights.h), the build tools' too: run by root there, a
# command installs the packages as root and then runs again as that account,
# which may write to its own clone; a clone it may not write to is refused.

# The owner of the first entry on the way from "/" to the folder that is not
# root's, root's links looked through at what they name; 0 where there is
# none.
first_owner() {
  local way=$1 at=/ name next uid target
  while [ -n "$way" ]; do
    name=${way%%/*}
    way=${way#"$name"}
    way=${way#/}
    case "$name" in
      '' | .) continue ;;
      ..) at=$(dirname "$at"); continue ;;
    esac
    next=${at%/}/$name
    uid=$(stat -c %u "$next")
    [ "$uid" -ne 0 ] && { echo "$uid"; return; }
    if [ -L "$next" ]; then
      target=$(readlink "$next")
      [ "${target#/}" = "$target" ] && target=$at/$target
      way=$target/$way
      at=/
    else
      at=$next
    fi
  done
  echo 0
}

# As root below another account's folder: installs the packages, says so and
# runs the command (the repository's $1, with the rest as its arguments) as
# that account; ends the script where that account may not write the clone.
run_as_owner() {
  local me=$1 owner account stranger
  shift
  [ "$(id -u)" -eq 0 ] || return 0
  owner=$(first_owner "$PWD")
  [ "$owner" -ne 0 ] || return 0
  account=$(getent passwd "$owner" | cut -d: -f1)
  if [ -z "$account" ]; then
    echo "$me: the repository lies in a folder of uid $owner, which has no account: clone it outside that folder" >&2
    exit 1
  fi
  if [ "$(stat -c %u .)" -ne "$owner" ]; then
    echo "$me: the repository is not $account's but lies in a folder of $account's, where root's commands act as" \
      "$account: clone it as $account, or outside $account's folders" >&2
    exit 1
  fi
  stranger=$(find . ! -user "$owner" -print -quit)
  if [ -n "$stranger" ]; then
    echo "$me: $account's repository holds ${stranger#./}, which is not $account's, and root's commands act as" \
      "$account here: give it to $account (chown -R $account: .)" >&2
    exit 1
  fi
  bash tools/deps.sh
  echo "$me: the repository is $account's: building and running as $account"
  exec runuser -u "$account" -- "$PWD/$me" "$@"
}
