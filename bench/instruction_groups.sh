#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Mozaro developers
#
# Where the instructions go, from callgrind profiles that the benchmark scripts leave in a folder.
#
#   bench/instruction_groups.sh FOLDER
#       From exec to the first frame, for the game and its two floors, from what startup.sh
#       leaves:
#         PROGRAM.inclusive   callgrind_annotate --inclusive=yes --threshold=100 of the profile
#         PROGRAM.objects     "INSTRUCTIONS LIBRARY" lines: the instructions spent in each
#                             library's own code
#       for PROGRAM = game, floor (the window's own floor), text (the bare window with text) and
#       bare. Two tables, in millions of instructions: the inclusive cost of the functions that
#       start each kind of work (a row counts all that its function calls, so rows of one group
#       may contain each other, and fontconfig's rows are also inside the font database's), then
#       the exact split by library.
#   bench/instruction_groups.sh --reset FOLDER RUNS
#       One reset of the game beside one of its floor, from reset.inclusive and
#       floor-reset.inclusive (callgrind_annotate --inclusive=yes of run.sh's profiles, which
#       count RUNS resets each), in the same way.
#   bench/instruction_groups.sh --photo FOLDER KIND...
#       Exec to the first frame of the game started plainly and with a picture file, from
#       KIND.inclusive for each KIND of plain, jpeg and png that photo.sh counted, in the same
#       way: what reading and decoding the file costs beside what the plain start does.
set -euo pipefail
reset_runs=
photo=
if [ "$1" = --photo ]; then
    photo=yes
    shift
fi
if [ "$1" = --reset ]; then
    reset_runs=$3
    shift
fi
folder=$1

# table ROWS PROGRAM:LABEL...: for each row GROUP|FUNCTION|WHAT, the inclusive cost of the
# function (as callgrind names it, up to its argument list) in each program's profile, divided
# by DIVISOR (the environment's, default 1) and in millions.
table()
{
    local rows=$1
    shift
    local files=() labels=() program
    for program in "$@"; do
        files+=("$folder/${program%%:*}.inclusive")
        labels+=("${program#*:}")
    done
    awk -v rows="$rows" -v labels="${labels[*]}" -v divisor="${DIVISOR:-1}" '
        # A line of callgrind_annotate: "  1,234 (12.3%)  file:function [object]".
        FNR == 1 { program = FILENAME; sub(/.*\//, "", program); sub(/\.inclusive$/, "", program)
            order[++programs] = program }
        {
            if (!match($0, /^ *[0-9,]+ /)) next
            cost = substr($0, RSTART, RLENGTH); gsub(/[ ,]/, "", cost)
            rest = substr($0, RSTART + RLENGTH)
            sub(/^\([^)]*\) +/, "", rest)
            sub(/ \[[^]]*\]$/, "", rest)
            colon = index(rest, ":")
            name = substr(rest, colon + 1)
            gsub(/\(anonymous namespace\)::/, "", name)
            paren = index(name, "(")
            if (paren > 1) name = substr(name, 1, paren - 1)
            if (cost + 0 > best[program, name] + 0) best[program, name] = cost
        }
        END {
            n = split(rows, r, "\n")
            split(labels, label, " ")
            printf "  %-74s", "group / function (what it does)"
            for (p = 1; p <= programs; ++p) printf " %9s", label[p]
            printf "\n"
            for (i = 1; i <= n; ++i) {
                split(r[i], f, "|")
                if (f[1] != last) { printf "  %s\n", f[1]; last = f[1] }
                text = f[2] " (" f[3] ")"
                if (length(text) > 72) text = substr(text, 1, 71) "…"
                printf "    %-72s", text
                for (p = 1; p <= programs; ++p)
                    printf " %9.3f", best[order[p], f[2]] / divisor / 1e6
                printf "\n"
            }
        }' "${files[@]}"
}

if [ -n "$photo" ]; then
    shift
    columns=()
    for kind in "$@"; do
        case $kind in
        plain) columns+=(plain:mozaro) ;;
        jpeg) columns+=(jpeg:JPEG) ;;
        png) columns+=(png:PNG) ;;
        esac
    done
    rows='the file|formrt::readPictureFile|reading the file whole
the file|formrt::decodePicture|decoding it and cutting the picture of the pieces
the file|QImageReader::canRead|the image reader of Qt finding the format
the file|QImageReader::read|the image reader of Qt decoding
the file|jpeg_start_decompress|libjpeg starting to decode
the file|jpeg_read_scanlines|libjpeg decoding the rows
the file|png_read_row|libpng decoding the rows
the file|inflate|zlib inflating the data of the PNG
the file|QImage::scaled|scaling to the cut
the file|QImage::convertToFormat|converting the pixels
image plugins|QFactoryLoader::QFactoryLoader|scanning a plugin folder
image plugins|QFactoryLoader::instance|loading a plugin
the start|Ui::Mozaro::setupUi|the design: every control and its settings
the start|formrt::decodeJpeg|decoding the built-in picture
the start|formrt::Form::Show|showing the form
the start|QWidgetRepaintManager::paintAndFlush|painting the window and sending it to the server'
    table "$rows" "${columns[@]}"
    exit 0
fi
if [ -n "$reset_runs" ]; then
    rows='the handler|formrt::Form::dispatch|the click, dispatched, and what follows it
the handler|Mozaro::ResetBoard|ResetBoard: the cells unloaded, the slots shown, BuildBoard
the handler|formrt::ControlArrayBase::Unload|unloading a cell (set aside)
the handler|Mozaro::BuildBoard|the cells loaded again, numbered, the deal, the slots painted
the handler|formrt::PictureBox::PaintPicture|painting a piece into a slot
the handler|formrt::Control::SetToolTipText|a new tooltip for a cell or slot
the handler|formrt::PictureBox::copySettingsFrom|a loaded cell taking the settings of cell 0
the handler|formrt::ControlArrayBase::element|finding an element of an array
the handler|formrt::ToText|a number as text
the handler|formrt::Form::settleWidgets|the held cells back in their places
the handler|formrt::Form::applyTabOrder|the tab order
the handler|formrt::TextBox::SetText|the text panel emptied
the floor|bench::ResetFloor::dealAnew|the deal
the floor|QWidget::update|asking for a repaint
the repaint|QWidgetRepaintManager::paintAndFlush|painting what changed
the repaint|formrt::PictureBoxWidget::paintEvent|a box painting itself
the repaint|bench::ResetFloor::Slot::paintEvent|a slot of the floor painting itself
the repaint|formrt::FormWindow::paintEvent|the colour of the form
the repaint|QWidgetPrivate::subtractOpaqueSiblings|the parts that widgets above cover
the repaint|QRegion::operator+=|adding to a region'
    DIVISOR=$reset_runs table "$rows" reset:mozaro floor-reset:floor
    exit 0
fi

# GROUP|FUNCTION|WHAT: the function as callgrind names it, up to its argument list.
rows='fontconfig|FcInitLoadConfigAndFonts|reading its configuration and cache
fontconfig|FcConfigSubstitute|substituting names (the first call loads the configuration)
fontconfig|FcFontSort|sorting the fallback faces
fontconfig|FcFontList|listing the faces
Qt font database|QFontDatabase::hasFamily|asking for a family, such as Times New Roman
Qt font database|QFontconfigDatabase::populateFontDatabase|filling the database from fontconfig
Qt font database|QFontconfigDatabase::resolveFontFamilyAlias|resolving a family alias
Qt font database|QFontDatabasePrivate::load|finding and opening a face
Qt font database|QFontconfigDatabase::fallbacksForFamily|the fallback faces of a family
text layout|QTextEngine::shapeText|shaping text into glyphs
text layout|QTextLine::layout_helper|breaking text into lines
text layout|QPlainTextEdit::setPlainText|setting the text of a plain text box
text layout|QTextLine::draw|drawing laid-out text
image plugins|QFactoryLoader::QFactoryLoader|scanning a plugin folder
image plugins|QFactoryLoader::instance|loading a plugin
image plugins|QImageReader::read|decoding an image
image plugins|QIcon::addFile|adding an icon file
widgets|QApplication::QApplication|the application: platform plugin, X connection
widgets|QStyleFactory::create|making a style
widgets|QPlainTextEdit::QPlainTextEdit|making a plain text box
widgets|QWidget::show|showing widgets
widgets|QWidgetRepaintManager::paintAndFlush|painting the window and sending it to the server
widgets|QAccessible::updateAccessibility|telling screen readers of a change
widgets|QListWidget::QListWidget|making a list box
the game|Ui::Mozaro::setupUi|the design: every control and its settings
the game|formrt::Form::SetFont|the form font, with the missing-face check
the game|Mozaro::BuildBoard|Form_Load: the board and the deal
the game|formrt::Form::Show|showing the form
the game|formrt::configureApplication|the application: style, fonts, translation
the game|formrt::decodeJpeg|decoding the picture'

table "$rows" game:mozaro floor:floor text:bare+text bare:bare

echo "  instructions in each library's own code (exact; the rows add up to the total)"
awk '
    {
        library = $2
        if (library ~ /ld-linux/) group = "dynamic loader (ld.so)"
        else if (library ~ /libfontconfig|libexpat/) group = "fontconfig and its XML parser"
        else if (library ~ /libfreetype|libharfbuzz|libpng|libz\.|libbrotli/) group = "FreeType, HarfBuzz"
        else if (library ~ /libjpeg/) group = "libjpeg"
        else if (library ~ /libQt6Gui/) group = "Qt Gui"
        else if (library ~ /libQt6Widgets/) group = "Qt Widgets"
        else if (library ~ /libQt6Core/) group = "Qt Core"
        else if (library ~ /libc\.so|libm\.so|libstdc/) group = "C and C++ libraries"
        else if (library ~ /libX|libxcb|libxkb|libQt6XcbQpa|qxcb/) group = "X libraries and Qt xcb"
        else group = "the rest"
        cost[program, group] += $1
        total[program] += $1
        if (!(group in seen)) { seen[group] = 1; order[++n] = group }
    }
    END {
        for (i = 1; i <= n; ++i)
            printf "    %-72s %9.2f %9.2f %9.2f %9.2f\n", order[i], cost["game", order[i]] / 1e6,
                cost["floor", order[i]] / 1e6, cost["text", order[i]] / 1e6,
                cost["bare", order[i]] / 1e6
        printf "    %-72s %9.2f %9.2f %9.2f %9.2f\n", "total", total["game"] / 1e6,
            total["floor"] / 1e6, total["text"] / 1e6, total["bare"] / 1e6
    }' program=game <(sort -rn "$folder/game.objects") program=floor "$folder/floor.objects" \
    program=text "$folder/text.objects" program=bare "$folder/bare.objects"
