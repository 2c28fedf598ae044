#!/bin/sh
# Every character and every attribute on a real terminal, the cursor left where the console's
# is, the picture kept after exit and the terminal's modes handed back.
PROBE=$1 WORK=$2
. "$(dirname "$0")/tmux_session.sh"

run_probe draw
wait_for_log ready
wait_for_screen "under"

# Code page 437: every byte its glyph, 0x00 a space and 0xFF the no-break space.
expect_row 1 " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
expect_row 2 ' !"#$%&'"'"'()*+,-./0123456789:;<=>?'
expect_row 3 '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_'
expect_row 4 '`abcdefghijklmnopqrstuvwxyz{|}~⌂'
expect_row 5 "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
expect_row 6 "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
expect_row 7 "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
expect_row 8 "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■$(printf '\302\240')"

# Attributes: DOS colour order in ANSI order, intensity bright, light grey on black alone the
# terminal's default colours, every other colour on black with black explicit (SGR 40), bit 7
# a bright background, underscore and reverse video.
fg="${E}[30mx${E}[34mx${E}[32mx${E}[36mx${E}[31mx${E}[35mx${E}[33mx${E}[39mx${E}[90mx${E}[94mx${E}[92mx${E}[96mx${E}[91mx${E}[95mx${E}[93mx${E}[97mx${E}[39m"
on_black="${E}[30m${E}[40mx${E}[34mx${E}[32mx${E}[36mx${E}[31mx${E}[35mx${E}[33mx${E}[39m${E}[49mx${E}[90m${E}[40mx${E}[94mx${E}[92mx${E}[96mx${E}[91mx${E}[95mx${E}[93mx${E}[97mx${E}[39m${E}[49m"
expect_colours 10 "${on_black}    ${E}[4munder${E}[0m${E}[39m${E}[49m"
# On a background light grey is itself; the rows below start black on their colour.
on_colour=$(printf '%s\n' "$fg" | sed "s/${E}\[39mx/${E}[37mx/" | cut -c6-)
expect_colours 11 "${E}[30m${E}[44m${on_colour}${E}[49m    ${E}[7mreverse${E}[0m${E}[39m${E}[49m"
expect_colours 12 "${E}[30m${E}[42m${on_colour}${E}[49m    ${E}[4;7m${E}[93m${E}[44mboth${E}[0m${E}[39m${E}[49m"
expect_colours 25 "${E}[30m${E}[107m${on_colour}${E}[49m"
for row in 13 14 15 16 17 18 19 20 21 22 23 24; do
    case $row in
    13) bg=46 ;; 14) bg=41 ;; 15) bg=45 ;; 16) bg=43 ;; 17) bg=47 ;; 18) bg=100 ;;
    19) bg=104 ;; 20) bg=102 ;; 21) bg=106 ;; 22) bg=101 ;; 23) bg=105 ;; 24) bg=103 ;;
    esac
    expect_colours $row "${E}[30m${E}[${bg}m${on_colour}${E}[49m"
done

expect_cursor 40,12

tmux_ send-keys -t e2e x
wait_for_exit
expect_exit_status 0
expect_terminal_handed_back
# The last frame stays on the screen.
expect_row 3 '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_'
expect_row 10 "xxxxxxxxxxxxxxxx    under"
stop_server

# Outside a UTF-8 locale, bytes beyond ASCII and the control bytes' glyphs show as '?'.
PROBE_ENV="LC_ALL=C" run_probe draw
wait_for_log ready
wait_for_screen "under"
expect_row 1 " ???????????????????????????????"
expect_row 4 '`abcdefghijklmnopqrstuvwxyz{|}~?'
expect_row 5 "????????????????????????????????"
tmux_ send-keys -t e2e x
wait_for_exit
expect_terminal_handed_back
echo "ok"
