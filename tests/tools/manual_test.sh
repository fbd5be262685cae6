#!/usr/bin/env bash
# The manual page renders without a roff warning and holds every command, its
# examples and the environment; the bash completion offers the commands, the
# group commands and each command's options.
#   manual_test.sh MAN_PAGE COMPLETION
set -euo pipefail
page=$1
completion=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

warnings=$(MANWIDTH=100 man --warnings -l "$page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "man -l warns: $warnings"
text=$(MANWIDTH=100 man -l "$page" 2>/dev/null)
for want in "kvril-sim run DEVICE_DIR" "kvril-sim phycomcfg lookup BIN DEVICE=STATE..." "ENVIRONMENT" "EXIT STATUS" \
            "kvril-sim check --werror --no-warn=unknown-key" "--werror[=NAME]" "KVRIL_CUST_ROOT"; do
  grep -qF -- "$want" <<<"$text" || fail "the manual page lacks '$want'"
done

# shellcheck source=/dev/null
source "$completion"
complete -p kvril-sim | grep -q -- "-F _kvril_sim" || fail "no completion registered for kvril-sim"
offers() {  # offers "WORDS..." -> COMPREPLY for the last word
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kvril_sim
  echo "${COMPREPLY[*]}"
}
[ "$(offers "kvril-sim ch")" = "check chipset" ] || fail "kvril-sim ch offers '$(offers "kvril-sim ch")'"
[ "$(offers "kvril-sim phycomcfg ")" = "build dump lookup --help" ] ||
  fail "kvril-sim phycomcfg offers '$(offers "kvril-sim phycomcfg ")'"
[ "$(offers "kvril-sim check --w")" = "--werror" ] || fail "check --w offers '$(offers "kvril-sim check --w")'"
[ "$(offers "kvril-sim ons lookup --")" = "--json --lib --log --prop --help" ] ||
  fail "ons lookup -- offers '$(offers "kvril-sim ons lookup --")'"
[ "$(offers "kvril-sim help phy")" = "phycomcfg" ] || fail "help phy offers '$(offers "kvril-sim help phy")'"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "manual page and completion: all checks passed"
