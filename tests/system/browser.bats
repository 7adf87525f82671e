#!/usr/bin/env bats
# The sample setup page in a real browser: headless Chromium logs in with
# the password pwreset set, shows the page, and presses its buttons
# (browse.py drives it). The screenshot is kept in the build tree:
# BUILD/artefacts/setup-page.png.

load helpers

setup_file() {
    appliance_up
    inapp pwreset br0wse
}
teardown_file() { appliance_down; }

chromium_() {
    timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$(mktemp -d "$BATS_TEST_TMPDIR/profile.XXXXXX")" "$@" 2>/dev/null
}

@test "headless Chromium logs in and shows the setup page" {
    command -v chromium || { echo "chromium is missing: scripts/install-deps installs it"; return 1; }
    local url dom shot
    url="http://root:br0wse@127.0.0.1:$(cat "$APP/sim/state/http.port")/cgi-bin/setup/"
    dom=$(chromium_ --dump-dom "$url")
    [[ "$dom" == *'<title>ap_01 setup</title>'* ]]
    [[ "$dom" == *'<td class="state" id="link">down</td>'* ]]
    [[ "$dom" == *'<td id="routing">NO</td>'* ]]
    [[ "$dom" == *'<form method="post">'*'<button name="action" value="connect">Connect</button><button name="action" value="disconnect">Disconnect</button>'* ]]
    [ "$(grep -c '<tr><th>\(eth0\|eth1\|ppp0\)</th>' <<<"$dom")" = 3 ]
    [[ "$dom" == *'<pre id="bridge">bridging is DISABLED'* ]]
    # A wrong password gets no page.
    [[ "$(chromium_ --dump-dom "${url/br0wse/wrong}")" != *'id="link"'* ]]

    shot=$APPLIANCE_BUILD/artefacts/setup-page.png
    mkdir -p "${shot%/*}"
    rm -f "$shot"
    chromium_ --window-size=900,1000 --screenshot="$shot" "$url"
    [ "$(od -An -tx1 -N8 "$shot" | tr -d ' ')" = 89504e470d0a1a0a ]  # a PNG
    [ "$(stat -c %s "$shot")" -gt 10000 ]
}

@test "Disconnect pressed in the browser: the page goes on by itself to \"Link down\"" {
    local base
    base=http://127.0.0.1:$(cat "$APP/sim/state/http.port")
    curl -s -u root:br0wse -H "Origin: $base" -d action=connect -o /dev/null "$base/cgi-bin/setup/"
    wait_for 30 grep -qx 'prog_status="2"' "$APP/etc/ppp/ppp.stat"
    run python3 "$BATS_TEST_DIRNAME/browse.py" "$base/cgi-bin/setup/" root:br0wse \
        print '$("#link")' click 'button[value=disconnect]' \
        wait '$("#link") == "down"' 30 print '$("#note")' print 'location.search'
    printf '%s\n' "$output"   # shown when the test fails
    [ "$status" -eq 0 ]
    [ "${lines[0]}" = up ]
    [ "${lines[1]}" = "Disconnect: the link daemon was told to stop (dialctl stop)." ]
    # The page that shows it is one the page itself went on to.
    [[ "${lines[2]}" =~ ^"?done=disconnect&waited="[1-9][0-9]*$ ]]
    [ "${#lines[@]}" -eq 3 ]
}
