# Sourced by the scripts that drive the program's window with xdotool
# (scripts/screenshot, bench/shell/run-shell-bench). Where its buttons are is
# read from the window's description, app/Unit1.ui, so that no script keeps
# coordinates of its own. Needs xdotool.

window_description=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/app/Unit1.ui

# button_centre HINT: "X Y", the centre of the button whose hint is HINT
# (PLAY, PAUSE, STOP, OPEN, EXIT) in the window's client area.
button_centre() {
    awk -v hint="$1" '
        /<widget / { x = ""; y = ""; w = ""; h = "" }
        /name="geometry"/ {
            match($0, /<x>[0-9]+<\/x>/); x = substr($0, RSTART + 3, RLENGTH - 7)
            match($0, /<y>[0-9]+<\/y>/); y = substr($0, RSTART + 3, RLENGTH - 7)
            match($0, /<width>[0-9]+<\/width>/); w = substr($0, RSTART + 7, RLENGTH - 15)
            match($0, /<height>[0-9]+<\/height>/); h = substr($0, RSTART + 8, RLENGTH - 17)
        }
        /name="toolTip"/ && index($0, ">" hint "<") && x != "" {
            printf "%d %d\n", x + int(w / 2), y + int(h / 2)
            found = 1
            exit
        }
        END { exit !found }' "$window_description"
}

# press WINDOW HINT: a click on that button of the window.
press() {
    local centre
    centre=$(button_centre "$2") || { echo "no button \"$2\" in $window_description" >&2; return 1; }
    # Word splitting gives xdotool the two coordinates.
    # shellcheck disable=SC2086
    xdotool mousemove --window "$1" $centre click 1
}

# open_in_dialog WINDOW PATH: OPEN, the path typed into the open dialog as a
# user would, and Return.
open_in_dialog() {
    press "$1" OPEN
    sleep 1.5
    xdotool type --delay 5 "$2"
    xdotool key Return
    sleep 1
}
