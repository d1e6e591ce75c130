# Bash completion for the Vantor programs: vantorscope, idlebot, dicebot, botcheck,
# vantorrecord, tracechart and vantorexport. Installed once under each program's name, so
# bash-completion loads it when any of them is first completed.

# Files whose names end in one of the given extensions, and folders to go into.
_vantor_files() {
    local cur=$1 ext
    shift
    local IFS=$'\n'
    COMPREPLY=()
    for ext in "$@"; do
        COMPREPLY+=($(compgen -f -X "!*.$ext" -- "$cur"))
    done
    COMPREPLY+=($(compgen -d -- "$cur"))
    compopt -o filenames 2>/dev/null
}

# Any file or folder (a player's drawing records have no extension of their own).
_vantor_any_file() {
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "$1"))
    compopt -o filenames 2>/dev/null
}

# The options that match the word.
_vantor_options() {
    local IFS=$' \t\n'
    COMPREPLY=($(compgen -W "$2" -- "$1"))
}

_vantorscope() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    case ${prev,,} in
    -start | -speed) COMPREPLY=() ; return ;;
    -debug) _vantor_any_file "$cur" ; return ;;
    esac
    if [[ $cur == -* ]]; then
        _vantor_options "$cur" "-InFile -Pause -Start -Speed -Debug --help --version"
    else
        _vantor_files "$cur" trace
    fi
}

_vantor_player() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    case ${prev,,} in
    -cp | -sp | -cmdpipename | -statepipename) COMPREPLY=() ; return ;;
    esac
    _vantor_options "$cur" "-cp -sp -CmdPipeName -StatePipeName --help --version"
}

# Folders that hold a botcheck record (an index beside the turn files).
_vantor_records() {
    local cur=$1 dir
    local IFS=$'\n'
    COMPREPLY=()
    for dir in $(compgen -d -- "$cur"); do
        [[ -f $dir/index ]] && COMPREPLY+=("$dir")
    done
    # None here yet: offer the folders to look into.
    ((${#COMPREPLY[@]})) || COMPREPLY=($(compgen -d -S / -- "$cur"))
    compopt -o filenames -o nospace 2>/dev/null
}

_botcheck() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} i
    # After "--" or the player's name the words belong to the player.
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --) break ;;
        --trace | --turns | --cmd-name | --state-name | --limit-ms | --grace-ms | --start-ms | \
            --exit-ms | --budget | --json | --record | --debug-out | --debug-budget | --replay | \
            --from | --wrap | --turn-line | --color-token | --silent-after | --die-at | \
            --reader) ((i++)) ;;
        -*) ;;
        *) break ;;
        esac
    done
    if ((i < COMP_CWORD)); then
        if [[ ${COMP_WORDS[i]} == -- ]] && ((i + 1 == COMP_CWORD)); then
            COMPREPLY=($(compgen -c -- "$cur"))
        else
            COMPREPLY=($(compgen -f -- "$cur"))
            compopt -o filenames 2>/dev/null
        fi
        return
    fi
    case $prev in
    --trace) _vantor_files "$cur" trace ; return ;;
    --replay) _vantor_records "$cur" ; return ;;
    --record) COMPREPLY=($(compgen -d -- "$cur")) ; compopt -o filenames 2>/dev/null ; return ;;
    --json) _vantor_files "$cur" json ; return ;;
    --debug-out) _vantor_files "$cur" txt ; return ;;
    --reader) _vantor_options "$cur" "strict lenient" ; return ;;
    --wrap) COMPREPLY=($(compgen -c -- "$cur")) ; return ;;
    --turns | --cmd-name | --state-name | --limit-ms | --grace-ms | --start-ms | --exit-ms | \
        --budget | --debug-budget | --from | --turn-line | --color-token | --silent-after | \
        --die-at)
        COMPREPLY=() ; return ;;
    esac
    if [[ $cur == -* ]]; then
        _vantor_options "$cur" "--trace --turns --cmd-name --state-name --prefix --no-names
            --limit-ms --grace-ms --start-ms --exit-ms --dump-moves --budget --json --record
            --debug-out --debug-budget --display --replay --from --wrap --strict --lenient-moves --turn-line
            --color-token --silent-after --die-at --reader --help --version"
    else
        # The player: a program here or on the PATH.
        COMPREPLY=($(compgen -c -- "$cur") $(compgen -f -X '!*/*' -- "$cur"))
        compopt -o filenames 2>/dev/null
    fi
}

_vantorrecord() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if [[ $cur == -* ]]; then
        _vantor_options "$cur" "--help --version"
    elif ((COMP_CWORD == 1)); then
        _vantor_files "$cur" trace
    else
        COMPREPLY=() # the seed and the number of snapshots
    fi
}

_tracechart() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    case ${prev,,} in
    -png) _vantor_files "$cur" png ; return ;;
    esac
    if [[ $cur == -* ]]; then
        _vantor_options "$cur" "-Png -Events -Csv --help --version"
    else
        _vantor_files "$cur" trace
    fi
}

_vantorexport() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} i words=0
    case ${prev,,} in
    -at | -frame | -from | -to | -event | -around | -scale | -speed | -fps | -sheet | -layer)
        COMPREPLY=() ; return ;;
    -debug) _vantor_any_file "$cur" ; return ;;
    esac
    if [[ $cur == -* ]]; then
        _vantor_options "$cur" "-At -Frame -From -To -Event -Around -Scale -Speed -Fps -Sheet
            -Overlay -Debug -Layer --help --version"
        return
    fi
    # Which positional argument this is: the trace, then the output.
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i],,} in
        -overlay) ;;
        -*) ((i++)) ;;
        *) ((words++)) ;;
        esac
    done
    if ((words == 0)); then
        _vantor_files "$cur" trace
    elif ((words == 1)); then
        # The output: existing pictures and videos, or the name typed so far with each
        # extension the program writes.
        _vantor_files "$cur" png gif mp4 webm
        if [[ -n $cur && $cur != */ && $cur != *.* ]]; then
            COMPREPLY+=("$cur.png" "$cur.gif" "$cur.mp4" "$cur.webm")
        fi
    else
        COMPREPLY=()
    fi
}

complete -F _vantorscope vantorscope
complete -F _vantor_player idlebot dicebot
complete -F _botcheck botcheck
complete -F _vantorrecord vantorrecord
complete -F _tracechart tracechart
complete -F _vantorexport vantorexport
