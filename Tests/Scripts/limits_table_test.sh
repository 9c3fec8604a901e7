#!/bin/sh
# Every limit the code declares as a TLimitSetting (or as one of a download's FDownloadLimitSettings)
# is listed in docs/limits.md under its setting, as
# "Engine ini `[Section]` `Key`" (or "Game ini ..." for a limit read from the game ini), so that the
# table of limits names every setting that changes one. The section and key are literal texts, or
# a name the same file gives a literal text (`const TCHAR* const Section = TEXT("...")`); a
# declaration read otherwise cannot be checked and fails too. Test programs' own limits are left out.
# Usage: limits_table_test.sh <source folder>
set -eu
source="$1"
page="$source/docs/limits.md"
[ -f "$page" ] || { echo "FAIL: no $page" >&2; exit 1; }
cd "$source"
files=$(grep -rlE 'TLimitSetting<|FDownloadLimitSettings ' --include='*.cpp' --include='*.h' \
  Source Plugins Engine VornicVRShowroom libVornicCore libVornicBrand Tests 2>/dev/null \
  | grep -v -e '/Misc/LimitSetting.h$' -e '/Tests/' || true)
[ -n "$files" ] || { echo "FAIL: no limit declarations found under $source" >&2; exit 1; }
# One line per declaration: "<ini> <section> <key>" or "UNREADABLE <file>: <text>".
decls=$(perl -0777 -ne '
  my $f = $ARGV;
  s{//[^\n]*}{}g;
  my %named;
  while (/(\w+)\s*=\s*TEXT\("([^"]+)"\)/g) { $named{$1} = $2; }
  my $text = qr/(?:TEXT\("([^"]+)"\)|(\w+))/;
  while (/TLimitSetting<[^>]+>\s+[\w:]+\s*[\(\{]([^;]*?)[\)\}]\s*;/gs) {
    my $args = $1;
    my ($s, $k);
    if ($args =~ /^\s*$text\s*,\s*$text/s) {
      $s = defined $1 ? $1 : $named{$2};
      $k = defined $3 ? $3 : $named{$4};
    }
    if (defined $s && defined $k) {
      my $ini = ($args =~ /ELimitIni::Game/) ? "Game" : "Engine";
      print "$ini $s $k\n";
    } else {
      $args =~ s/\s+/ /g;
      print "UNREADABLE $f: $args\n";
    }
  }
  # A download'"'"'s limits: a section, the defaults, then the keys, each a literal text (engine ini).
  while (/FDownloadLimitSettings\s+\w+\s*\(\s*$text\s*,\s*\{[^{}]*\}\s*,\s*\{([^{}]*)\}\s*\)\s*;/gs) {
    my $s = defined $1 ? $1 : $named{$2};
    my $keys = $3;
    if (!defined $s) { print "UNREADABLE $f: a download'"'"'s section\n"; next; }
    while ($keys =~ /TEXT\("([^"]+)"\)/g) { print "Engine $s $1\n"; }
  }' $files | sort -u)
count=0
missing=""
unreadable=""
while IFS= read -r line; do
  case "$line" in
    UNREADABLE*) unreadable="$unreadable
  ${line#UNREADABLE }" ;;
    *)
      count=$((count + 1))
      set -- $line
      grep -qF "$1 ini \`[$2]\` \`$3\`" "$page" || missing="$missing
  $1 ini \`[$2]\` \`$3\`"
      ;;
  esac
done <<DECLS
$decls
DECLS
status=0
if [ -n "$missing" ]; then
  echo "FAIL: limits declared in the code but not in docs/limits.md:$missing" >&2
  status=1
fi
if [ -n "$unreadable" ]; then
  echo "FAIL: limit declarations whose section and key are not literal texts:$unreadable" >&2
  status=1
fi
[ $status -ne 0 ] || echo "limits table: all $count declared limits are listed"
exit $status
