# Sourced by the scripts that need a private X server: starts Xvfb on a free display, exports
# DISPLAY and sets xvfb_pid; the caller ends it by that id. Fails the caller if Xvfb does not
# come up within ten seconds.
display_fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_fd_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_fd_file" ] && break
    sleep 0.1
done
display_number=$(head -n1 "$display_fd_file")
rm -f "$display_fd_file"
[ -n "$display_number" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
