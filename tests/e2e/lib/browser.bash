# Headless Chromium for the checks of the web pages: the browser (empty when not installed), a
# run that reaches no network, and the text a measuring page leaves in its <pre id="out">.
BROWSER=$(command -v chromium || command -v chromium-browser || true)

# browser_flags PROFILE: sets flags, the options of a headless run with its own profile.
browser_flags() {
  flags=(--headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update
    --disable-sync --user-data-dir="$1" --host-resolver-rules="MAP * ~NOTFOUND")
  [[ $(id -u) == 0 ]] && flags+=(--no-sandbox)
  return 0
}

# measured PAGE SECONDS [OPTION...]: the page's DOM once loaded (virtual time run on as the
# options say), and of it the text of <pre id="out">, line by line.
measured() {
  local page=$1 seconds=$2
  shift 2
  timeout "$seconds" "$BROWSER" "${flags[@]}" --allow-file-access-from-files "$@" --dump-dom "file://$page" \
    >"$page.dom" 2>/dev/null || return 1
  tr '\n' '\f' <"$page.dom" | grep -o '<pre id="out">[^<]*</pre>' | sed 's/<[^>]*>//g' | tr '\f' '\n'
}
