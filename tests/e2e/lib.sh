# Shared helpers for end-to-end tests: one private tmux server per test script,
# a session of 80 x 25 running one command, keys, waiting for text, captures.
# Source it, then: e2e_start CMD...; e2e_wait_for TEXT; e2e_keys KEY...; ...
# The server is killed when the script ends.

E2E_TERM=${E2E_TERM:-xterm-256color}
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
E2E_SOCKET="$E2E_DIR/tmux.0.sock"
E2E_STARTS=0
E2E_SESSION=e2e

e2e_tmux() { tmux -S "$E2E_SOCKET" "$@"; }

e2e_cleanup() {
    local socket
    for socket in "$E2E_DIR"/tmux.*.sock; do
        [ -S "$socket" ] && tmux -S "$socket" kill-server >/dev/null 2>&1
    done
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# Makes the scratch folder WORK of this script and goes there.
e2e_enter_work_dir() {
    WORK="$E2E_DIR/work"
    mkdir -p "$WORK"
    cd "$WORK" || exit 1
}

# Starts CMD (one shell command line) in a fresh 80 x 25 session. Its exit status
# goes to a file, and the pane stays after it ends so its last screen can be read.
e2e_start() {
    # Each session gets a server of its own: a server just told to end may still
    # hold its socket, and a new session on it would die with it.
    e2e_tmux kill-server >/dev/null 2>&1
    E2E_STARTS=$((E2E_STARTS + 1))
    E2E_SOCKET="$E2E_DIR/tmux.$E2E_STARTS.sock"
    rm -f "$E2E_DIR/status"
    cat >"$E2E_DIR/tmux.conf" <<CONF
set -g default-terminal "$E2E_TERM"
set -g remain-on-exit on
set -g status off
set -g history-limit 0
CONF
    printf '%s\necho $? > %s/status.new && mv %s/status.new %s/status\n' \
        "$*" "$E2E_DIR" "$E2E_DIR" "$E2E_DIR" >"$E2E_DIR/run.sh"
    e2e_tmux -f "$E2E_DIR/tmux.conf" new-session -d -s "$E2E_SESSION" -x 80 -y 25 \
        "env TERM=$E2E_TERM LANG=C.UTF-8 LC_ALL=C.UTF-8 sh $E2E_DIR/run.sh"
}

# Sends tmux key names (Enter, Escape, F1, C-Home, ...).
e2e_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }

# Sends text literally.
e2e_text() { e2e_tmux send-keys -t "$E2E_SESSION" -l "$1"; }

# The pane as text (add -e for colours).
e2e_capture() { e2e_tmux capture-pane -p -t "$E2E_SESSION" "$@"; }

# Row n (1-based) of the pane.
e2e_row() { e2e_capture | sed -n "${1}p"; }

# Waits until TEXT appears in the pane (timeout in seconds, default 10).
e2e_wait_for() {
    local text=$1 timeout=${2:-10} waited=0
    while ! e2e_capture | grep -qF -- "$text"; do
        sleep 0.05
        waited=$((waited + 1))
        if [ "$waited" -ge $((timeout * 20)) ]; then
            echo "timed out waiting for: $text" >&2
            e2e_capture >&2
            return 1
        fi
    done
}

# Waits until the command has ended; prints its exit status.
e2e_wait_exit() {
    local timeout=${1:-10} waited=0
    while [ ! -f "$E2E_DIR/status" ]; do
        sleep 0.05
        waited=$((waited + 1))
        if [ "$waited" -ge $((timeout * 20)) ]; then
            echo "timed out waiting for the program to end" >&2
            e2e_capture >&2
            return 1
        fi
    done
    cat "$E2E_DIR/status"
}

# 1 when the pane's cursor is visible.
e2e_cursor_visible() { e2e_tmux display -p -t "$E2E_SESSION" '#{cursor_flag}'; }

e2e_fail() {
    echo "FAIL: $*" >&2
    e2e_capture >&2
    exit 1
}

# Row n (1-based) of a screen hand-over file (MORVEL_SCREEN), as UTF-8.
e2e_dump_row() {
    perl -e 'open(my $f, "<", $ARGV[0]) or exit 1; binmode $f; read($f, my $b, 4000);
             my $r = substr($b, ($ARGV[1] - 1) * 160, 160);
             print join("", map { substr($r, $_ * 2, 1) } 0 .. 79), "\n"' "$1" "$2" |
        iconv -f CP437 -t UTF-8
}

# Retries a shell command for up to 10 seconds until it succeeds: the terminal
# emulator may still be drawing the program's last output (slowly on a busy machine).
e2e_eventually() {
    local tries=0
    until eval "$1"; do
        tries=$((tries + 1))
        [ "$tries" -ge 200 ] && return 1
        sleep 0.05
    done
}

# The pane without tmux's notice about the ended command.
e2e_screen() { e2e_capture | grep -v '^Pane is dead'; }

# Fails unless pane row n, trailing blanks removed, is exactly TEXT within 10 seconds
# (the terminal may still be drawing).
e2e_expect_row() {
    local row=$1 expected=$2 actual tries=0
    while :; do
        actual=$(e2e_row "$row" | sed 's/ *$//')
        [ "$actual" = "$expected" ] && return 0
        tries=$((tries + 1))
        [ "$tries" -ge 200 ] && e2e_fail "row $row is '$actual', expected '$expected'"
        sleep 0.05
    done
}

# Writes a sheet file FILE of cell width 10 holding COUNT text cells down column A
# ("Z00", "Z01", ...). With DAMAGED (0-based), that cell's kind byte is 7, which no
# cell has: a load stops there with the cells before it.
e2e_sheet_file() {
    perl -e 'my ($file, $count, $damaged) = @ARGV;
             $damaged = -1 unless defined $damaged;
             open(my $f, ">", $file) or die "$file: $!"; binmode $f;
             print $f "MORVEL_RINDO\0", pack("C s<4", 10, 0, 4, 2, 2), "\0" x 20, pack("s<3", 0, 1, $count);
             print $f pack("C", $_ == $damaged ? 7 : 0), sprintf("Z%02d", $_), "\0" x 8 for 0 .. $count - 1;
             print $f pack("s<", 0);' "$@"
}

# Starts CMD (a rindo command line) and stores 7*6 in A0, so the sheet is changed;
# PID is then the program's process id.
e2e_start_changed_sheet() {
    e2e_start "$1"
    e2e_wait_for "KEINNAME.TAB" || e2e_fail "the sheet did not come up"
    e2e_text "7*6"
    e2e_keys Enter
    e2e_wait_for "X[001]" || e2e_fail "the value was not stored"
    PID=$(e2e_program_pid)
    [ -n "$PID" ] || e2e_fail "no rindo process under the pane"
}

# The file menu's " laden " with NAME typed at the prompt.
e2e_load() {
    e2e_keys F1
    e2e_wait_for "laden" || e2e_fail "no file menu"
    e2e_keys Home Right Enter
    e2e_wait_for "Pathname:" || e2e_fail "no name prompt for loading"
    e2e_text "$1"
    e2e_keys Enter
}

# The file menu's "sichern", whole sheet, under the name the prompt offers.
e2e_save_whole() {
    e2e_keys F1
    e2e_wait_for "sichern" || e2e_fail "no file menu"
    e2e_keys Home Right Right Enter
    e2e_wait_for "GanzeTabelle" || e2e_fail "no save range menu"
    e2e_keys Home Enter
    e2e_wait_for "unter dem Namen:" || e2e_fail "no name prompt for saving"
    e2e_keys Enter
}

# The file menu's "drucken", whole sheet.
e2e_print_whole() {
    e2e_keys F1
    e2e_wait_for "drucken" || e2e_fail "no file menu"
    e2e_keys End Enter
    e2e_wait_for "GanzeTabelle" || e2e_fail "no print range menu"
    e2e_keys Home Enter
}

# The process id of the program running in the pane (a child of its shell).
e2e_program_pid() {
    local shell
    shell=$(e2e_tmux display -p -t "$E2E_SESSION" '#{pane_pid}')
    ps -o pid= --ppid "$shell" | tr -d ' '
}

# Leaves a changed sheet with F8 and N at the save question; fails unless the
# program then ends with status 0. WHAT names the moment for the failure message.
e2e_leave_unsaved() {
    local status
    e2e_keys F8
    e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question $1"
    e2e_text "N"
    status=$(e2e_wait_exit) || e2e_fail "rindo did not end $1"
    [ "$status" = 0 ] || e2e_fail "rindo ended with $status $1"
}

# Leaves a changed, unnamed sheet with F8, J and NAME typed at the name prompt.
e2e_leave_saving() {
    e2e_keys F8
    e2e_wait_for "Datei geändert, abspeichern?" || e2e_fail "no save question"
    e2e_text "J"
    e2e_wait_for "Pathname:" || e2e_fail "no name prompt"
    e2e_text "$1"
    e2e_keys Enter
}

# Starts rindo in WORK (BIN/rindo, the break ignored by the shell around it, PREFIX
# before the program: a wrapper or an environment; AFTER, when given, runs once it
# has ended, its status kept) and stores 7*6 in A0; PID is its process id.
e2e_start_modified() {
    e2e_start_changed_sheet "trap '' INT; cd '$WORK' && $1 '$BIN/rindo' /c${2:+; s=\$?; $2; (exit \$s)}"
}

# The first rescue file name of process PID.
e2e_rescue_name() { printf "RETT%04d.TAB" $(($1 % 10000)); }

# Fails unless FILE is a sheet file whose one cell is the value 42.
e2e_expect_rescued_sheet() {
    [ -f "$1" ] || e2e_fail "no rescue file $1; entries: $(ls -A "$WORK")"
    [ "$(head -c 13 "$1" | tr '\0' '@')" = "MORVEL_RINDO@" ] || e2e_fail "$1 is no sheet file"
    [ "$(tail -c +49 "$1" | head -c 3 | od -An -c | tr -s ' ')" = " 001 4 2" ] ||
        e2e_fail "$1 does not hold the value: $(od -c "$1" | head -5)"
}

# Waits up to 5 seconds for process PID to end; fails naming WHAT came before.
e2e_wait_gone() {
    local tries=0
    while kill -0 "$1" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -ge 100 ] && e2e_fail "process $1 still runs after $2"
        sleep 0.05
    done
}
