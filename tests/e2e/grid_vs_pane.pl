#!/usr/bin/perl
# Compares a screen hand-over file (MORVEL_SCREEN: 25 rows of 80 cells, character
# then attribute) with a pane captured by "tmux capture-pane -p -e -N", cell for
# cell: usage grid_vs_pane.pl DUMP CAPTURE COLOURS, where COLOURS is what the
# terminal description promises (below 8: the monochrome display). A glyph must
# match in character, colours and attributes; a blank only in what shows on it
# (the background and blinking; on the monochrome display underline and reverse
# video); cells erased to the end of the line, which the capture leaves out, only
# as blanks.
# Prints the first differences; exit status 1 when any cell differs.
use strict; use warnings; use Encode;
my ($dumpFile, $captureFile, $colours) = @ARGV;
open(my $d, '<:raw', $dumpFile) or die "dump: $!"; local $/; my $dump = <$d>; close $d;
open(my $c, '<:encoding(UTF-8)', $captureFile) or die "capture: $!"; my @lines = split /\n/, <$c>; close $c;
# Code page 437's graphics below 32 (0 shows as a blank).
my @low = map { chr } (0x20, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC);
my @ansi = (0, 4, 2, 6, 1, 5, 3, 7);
my $mono = $colours < 8;
my $bad = 0;
my %s = (fg => 39, bg => 49, bold => 0, ul => 0, blink => 0, rev => 0);  # carried from line to line
for my $row (0 .. 24) {
    my $line = $lines[$row] // '';
    my @cells;
    while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
            my @p = split /;/, ($1 eq '' ? '0' : $1);
            while (@p) {
                my $k = shift @p;
                if ($k == 0) { %s = (fg => 39, bg => 49, bold => 0, ul => 0, blink => 0, rev => 0) }
                elsif ($k == 1) { $s{bold} = 1 } elsif ($k == 22) { $s{bold} = 0 }
                elsif ($k == 4) { $s{ul} = 1 } elsif ($k == 24) { $s{ul} = 0 }
                elsif ($k == 5) { $s{blink} = 1 } elsif ($k == 25) { $s{blink} = 0 }
                elsif ($k == 7) { $s{rev} = 1 } elsif ($k == 27) { $s{rev} = 0 }
                elsif ($k == 38 || $k == 48) { my $t = shift @p; my $v = $t == 5 ? "5;" . shift(@p) : join(';', splice(@p, 0, 3)); $s{$k == 38 ? 'fg' : 'bg'} = "$k;$v" }
                elsif (($k >= 30 && $k <= 37) || ($k >= 90 && $k <= 97) || $k == 39) { $s{fg} = $k }
                elsif (($k >= 40 && $k <= 47) || ($k >= 100 && $k <= 107) || $k == 49) { $s{bg} = $k }
            }
        } elsif ($line =~ s/^\e[^m]*m//) {
        } else {
            $line =~ s/^(.)//s;
            push @cells, { ch => $1, %s };
        }
    }
    for my $col (0 .. 79) {
        my $ch = ord(substr($dump, ($row * 80 + $col) * 2, 1));
        my $attr = ord(substr($dump, ($row * 80 + $col) * 2 + 1, 1));
        my $glyph = $ch < 32 ? $low[$ch] : $ch == 0x7F ? chr(0x2302) : $ch < 0x80 ? chr($ch) : decode('cp437', chr($ch));
        my ($f, $bright, $b, $blink) = ($attr & 7, ($attr & 8) ? 1 : 0, ($attr >> 4) & 7, ($attr & 0x80) ? 1 : 0);
        my %e;
        if ($mono) { %e = (fg => 39, bg => 49, bold => $bright, ul => ($f == 1 && $b == 0) ? 1 : 0, blink => $blink, rev => $b != 0 ? 1 : 0) }
        else { %e = (fg => ($bright && $colours >= 16 ? 90 : 30) + $ansi[$f], bg => 40 + $ansi[$b], bold => ($bright && $colours < 16) ? 1 : 0, ul => 0, blink => $blink, rev => 0) }
        # tmux leaves out cells erased to the end of the line, whatever their
        # background: they can only be checked to be blank.
        next if !defined $cells[$col] && $glyph eq ' ';
        my $got = $cells[$col] // { ch => '(none)', fg => 'missing', bg => 'missing', bold => 0, ul => 0, blink => 0, rev => 0 };
        my $blank = $glyph eq ' ' && $got->{ch} eq ' ';
        my @keys = $blank ? ($mono ? qw(ul rev blink) : qw(bg blink)) : qw(fg bg bold ul blink rev);
        my $same = $blank || $got->{ch} eq $glyph;
        for my $k (@keys) { $same &&= $got->{$k} eq $e{$k} }
        if (!$same) {
            $bad++;
            if ($bad <= 10) {
                binmode STDOUT, ':encoding(UTF-8)';
                printf "row %d col %d: grid '%s' %s, terminal '%s' %s\n", $row + 1, $col + 1, $glyph,
                    join(',', map { "$_=$e{$_}" } @keys), $got->{ch}, join(',', map { "$_=$got->{$_}" } @keys);
            }
        }
    }
}
print "$bad cells differ\n" if $bad;
exit($bad ? 1 : 0);
