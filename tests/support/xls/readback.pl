#!/usr/bin/perl
# Reads a workbook with Spreadsheet::ParseExcel and its container with
# OLE::Storage_Lite, and prints both as JSON:
# {"sheets": [{"name", "cells": [[row, col, kind, value, xf]]}],
#  "streams": {"path": "sha256"}} or {"error": "..."}.
use strict;
use warnings;
use Digest::SHA qw(sha256_hex);
use JSON::PP;
use OLE::Storage_Lite;
use Spreadsheet::ParseExcel;

my $path = shift @ARGV;
my %out;
my $parser = Spreadsheet::ParseExcel->new();
my $book = $parser->parse($path);
if (!defined $book) {
    $out{error} = $parser->error() || 'unknown';
} else {
    my @sheets;
    for my $sheet ($book->worksheets()) {
        my @cells;
        my ($rmin, $rmax) = $sheet->row_range();
        my ($cmin, $cmax) = $sheet->col_range();
        for my $r ($rmin .. $rmax) {
            for my $c ($cmin .. $cmax) {
                my $cell = $sheet->get_cell($r, $c);
                next unless defined $cell;
                my $kind = $cell->type();
                my $value = $kind eq 'Text' ? $cell->value() : $cell->unformatted();
                next if $kind eq 'Text' && !defined $value;
                push @cells, [$r, $c, $kind, $value, $cell->{FormatNo}];
            }
        }
        push @sheets, {name => $sheet->get_name(), cells => \@cells};
    }
    $out{sheets} = \@sheets;
}

my $ole = OLE::Storage_Lite->new($path);
my $root = $ole->getPpsTree(1);
if ($root) {
    my %streams;
    my $walk;
    $walk = sub {
        my ($pps, $prefix) = @_;
        for my $child (@{$pps->{Child} || []}) {
            my $name = OLE::Storage_Lite::Ucs2Asc($child->{Name});
            $name =~ s/([^\x20-\x7e])/sprintf('\\x%02x', ord $1)/ge;
            my $full = $prefix eq '' ? $name : "$prefix/$name";
            if ($child->{Type} == 2) {
                $streams{$full} = sha256_hex(defined $child->{Data} ? $child->{Data} : '');
            } else {
                $walk->($child, $full);
            }
        }
    };
    $walk->($root, '');
    $out{streams} = \%streams;
}
print JSON::PP->new->ascii->canonical->encode(\%out), "\n";
