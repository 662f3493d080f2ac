#!/usr/bin/perl
# Writes a sample workbook with Spreadsheet::WriteExcel: makesample.pl VARIANT FILE.
#   multi   "Summary", "REPORT" and "Notes" with document properties, formats,
#           merged cells, a comment, a formula, and a chart sheet
#   bigsst  "Data" and "REPORT" with 2,000 distinct strings
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my ($variant, $path) = @ARGV;
my $book = Spreadsheet::WriteExcel->new($path) or die "cannot create $path";

if ($variant eq 'multi') {
    $book->set_properties(title => '票券報表', author => 'QV310', comments => 'sample');
    my $bold = $book->add_format(bold => 1, bg_color => 'yellow', size => 14);
    my $wrap = $book->add_format(text_wrap => 1, border => 1);
    my $money = $book->add_format(num_format => '#,##0.00');
    my $merged = $book->add_format(align => 'center', border => 2);

    my $summary = $book->add_worksheet('Summary');
    $summary->write_string(0, 0, '摘要', $bold);
    $summary->write_number(1, 0, 1234.5, $money);
    $summary->merge_range('A3:C3', '合併', $merged);
    $summary->set_column(0, 0, 20);

    my $report = $book->add_worksheet('REPORT');
    $report->write_string(0, 0, '票卷庫存統計表', $bold);
    $report->write_string(1, 0, '券別');
    $report->write_string(1, 1, '0001');
    $report->write_string(2, 0, "多行\n文字", $wrap);
    $report->write_number(2, 1, 42);
    $report->write_formula(2, 2, '=B3*2');
    $report->set_row(2, 40);

    my $notes = $book->add_worksheet('Notes');
    $notes->write_string(0, 0, '摘要');
    $notes->write_comment(0, 0, '備註內容');
    $notes->write_number($_, 1, $_ * 3) for 1 .. 5;

    my $chart = $book->add_chart(type => 'column', name => 'Chart');
    $chart->add_series(values => '=Notes!$B$2:$B$6', name => 'series');
} elsif ($variant eq 'bigsst') {
    my $data = $book->add_worksheet('Data');
    my $report = $book->add_worksheet('REPORT');
    for my $i (0 .. 1999) {
        $data->write_string(int($i / 10), $i % 10, sprintf('資料%04d', $i % 700));
        $report->write_string(int($i / 10), $i % 10, sprintf('報表字串%04d：票券發行', $i));
    }
} else {
    die "unknown variant $variant";
}
$book->close() or die "cannot write $path";
