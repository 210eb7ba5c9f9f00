// The rows of one printed page in the order they print, and where each lies: the one table from a page's
// rows to the sheet's, read by the print model's page content, the renderer's row headings and the page's
// cell grid. A page prints the title rows it shows at its top and then its band of body rows; the page
// whose band reaches the title rows, where they lie among the printed rows, prints them in their place
// instead, after the band's rows above them, so that its rows follow the sheet's order (merged cells
// across the title rows print whole there). A page wholly above the title rows prints none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brivane::layout {

struct PrintModel;
struct PrintPage;
struct PrintRow;
class PrintRowGroup;

// Which of the model's row lists a run of a page's rows comes from: its title rows, its body rows, or
// the rows of the page that keeps the title rows in their place (the body rows with the title rows a
// page shows put in among them).
enum class RowSource : std::uint8_t { Title, Body, InPlace };

// Consecutive positions of one row list, printed on consecutive rows of the page.
struct PageRowRun {
  RowSource source = RowSource::Body;
  std::uint64_t first = 0;  // position in the list
  std::uint64_t count = 0;
  std::size_t pageRow = 0;  // the page row of the first
  double y = 0;             // its top, pixels from the top of the printable area
};

class PageRowOrder {
 public:
  // The model and the page must outlive the order.
  PageRowOrder(const PrintModel& model, const PrintPage& page);

  const std::vector<PageRowRun>& runs() const { return runs_; }
  std::size_t size() const { return size_; }
  // The sheet row printed at page row i, and whether it is a title row.
  const PrintRow& row(std::size_t i) const;
  bool title(std::size_t i) const;
  // Top of page row i in pixels from the top of the printable area; top(size()) is the bottom of the last.
  double top(std::size_t i) const;
  // The run that holds page row i.
  std::size_t runOf(std::size_t i) const;

  // What a run's positions index: the list's rows, their tops from its first row (one more than rows), and
  // the group that makes their cells.
  const std::vector<PrintRow>& rowsOf(RowSource source) const { return *listOf(source).rows; }
  const std::vector<double>& topsOf(RowSource source) const { return *listOf(source).tops; }
  const PrintRowGroup& groupOf(RowSource source) const { return *listOf(source).group; }
  // Whether a position of the list is one of the title rows.
  bool isTitle(RowSource source, std::uint64_t position) const;

 private:
  struct RowList {
    const std::vector<PrintRow>* rows;
    const std::vector<double>* tops;
    const PrintRowGroup* group;
  };
  RowList listOf(RowSource source) const;

  const PrintModel& model_;
  std::vector<PageRowRun> runs_;
  std::size_t size_ = 0;
};

}  // namespace brivane::layout
