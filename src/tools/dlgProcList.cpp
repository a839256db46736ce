/*
 * Builds the procedure list dialog: the caller adds scanned entries through AddProc, a table model
 * owns them, and a sort-and-filter proxy sits between that model and the tree view. Each entry
 * with a class part before a point gets a class index that names its entry in the "Objekte" combo
 * box, its diamond image and its icon, all three kept at the same position. Typing in the search
 * field or choosing a combo entry refilters the proxy and selects its first row. Each selection
 * change emits OnGoto, so the editor follows the list live. Enter accepts and Escape rejects from
 * any control.
 */
#include "tools/dlgProcList.h"

#include "ui/FontSizes.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace {
// Section numbers of the three columns, shared by the model, the proxy and the header.
enum { colName, colKind, colLine };

// The dialog, its header and the column widths are all measured in this one font.
QFont tahoma8() {
    return QFont(QStringLiteral("Tahoma"), 8);
}

// ASCII letters only are folded, as the search is meant for Pascal identifiers.
QString asciiLower(const QString& S) {
    // For example "TForm1.Click" becomes "tform1.click", while a non-ASCII letter such as "Ä"
    // stays as it is.
    QString out = S;
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + 32);
    return out;
}

// Decides whether a class name already has a combo entry, so "TFoo" and "tfoo" share one entry.
bool sameAsciiCase(const QString& A, const QString& B) {
    return asciiLower(A) == asciiLower(B);
}

// A blank 16 by 16 picture, the same size as a class diamond; "alle" and "keine" get it as their
// icon.
QImage emptyImage() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Rows show no focus rectangle: the selection alone marks the entry.
class TNoFocusDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->state &= ~QStyle::State_HasFocus;
    }
};
} // namespace

// ---- entries ----

QString TProcElement::ClassPart() const {
    // For "TForm1.FormCreate" the point is at 6, giving "TForm1"; "A.B.C" gives "A", and "Run"
    // gives an empty string.
    const qsizetype point = Name.indexOf(QLatin1Char('.'));
    return point < 0 ? QString() : Name.left(point);
}

QString KindCaption(int Kind) {
    // A Kind outside 0 to 3 gives an empty caption instead of reading past the table.
    static const char* const captions[] = {"Prz", "Fktn", "Prz Me", "Fktn Me"};
    return Kind >= 0 && Kind < 4 ? QString::fromLatin1(captions[Kind]) : QString();
}

QColor ClassColor(int Index) {
    static const QRgb colors[12] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
                                    0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080};
    // The double modulo also maps negative indexes into the table: 14 gives entry 2 and -1 gives
    // entry 11.
    return QColor::fromRgb(colors[((Index % 12) + 12) % 12]);
}

QImage MakeClassImage(int Index) {
    QImage image = emptyImage();
    QPainter painter(&image);
    // Without antialiasing the outline stays a crisp one-pixel line at this small size.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ClassColor(Index));
    // The four corners sit 5 pixels out from the centre (8, 8), leaving a 3-pixel margin on every
    // side.
    const QPoint diamond[] = {{8, 3}, {13, 8}, {8, 13}, {3, 8}};
    painter.drawPolygon(diamond, 4);
    return image;
}

// ---- the list's model: owns the entries ----

class TProcListModel : public QAbstractTableModel {
public:
    // The dialog is both the Qt parent and the source of class indexes for the decoration role.
    TProcListModel(TProcListDialog* Dialog) : QAbstractTableModel(Dialog), FDialog(Dialog) {}

    // Each entry lives on the heap, so the raw pointers handed out by At and emitted through
    // OnGoto stay valid when the vector grows.
    std::vector<std::unique_ptr<TProcElement>> Elements;
    // Position i belongs to class index i, the same position as in the dialog's combo box and
    // FClassImages.
    QList<QIcon> Icons;

    void Append(std::unique_ptr<TProcElement> Element) {
        // The begin and end calls around the push let the proxy and the view take in the new row,
        // and re-sort it while dynamic sorting is on.
        const int row = int(Elements.size());
        beginInsertRows(QModelIndex(), row, row);
        Elements.push_back(std::move(Element));
        endInsertRows();
    }
    TProcElement* At(int Row) const {
        // Any row out of range, including -1 from an invalid index, gives nullptr.
        return Row >= 0 && Row < int(Elements.size()) ? Elements[Row].get() : nullptr;
    }

    int rowCount(const QModelIndex& Parent) const override {
        // A flat table: only the invisible root has rows and columns.
        return Parent.isValid() ? 0 : int(Elements.size());
    }
    int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : 3; }

    // The text and the picture of each cell.
    QVariant data(const QModelIndex& Index, int Role) const override {
        TProcElement* e = At(Index.row());
        if (!e) return {};
        if (Role == Qt::DisplayRole) {
            switch (Index.column()) {
            case colName:
                return e->Name;
            case colKind:
                return KindCaption(e->Kind);
            case colLine:
                return QString::number(e->Line);
            }
        } else if (Role == Qt::DecorationRole && Index.column() == colName) {
            // The class index is usually cached by AddProc. Index 0 ("alle") yields the blank
            // icon.
            const int image = FDialog->GetClassIndex(e);
            return image >= 0 && image < Icons.size() ? Icons[image] : QVariant();
        }
        return {};
    }

    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
        if (Orientation != Qt::Horizontal) return {};
        // A click on another column keeps the current direction.
        if (Role == Qt::InitialSortOrderRole) return int(FDialog->VST->header()->sortIndicatorOrder());
        if (Role != Qt::DisplayRole) return {};
        switch (Section) {
        case colName:
            return QStringLiteral("Klasse.Name");
        case colKind:
            return QStringLiteral("Typ");
        case colLine:
            return QStringLiteral("Zeile");
        }
        return {};
    }

private:
    TProcListDialog* FDialog;
};

// ---- sorting and filtering ----

class TProcListProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // SetFilter fills these three fields together, followed by one refilter.
    QString SearchText;  // lower case
    int ClassChoice = 0; // 0 "alle", 1 "keine", else a class entry
    QString ClassText;

    void SetFilter(const QString& Search, int Choice, const QString& Class) {
        // The search text is lowered once here, so each row only lowers its own name.
        SearchText = asciiLower(Search);
        ClassChoice = Choice;
        ClassText = Class;
        // Re-runs filterAcceptsRow for every source row with the new settings.
        invalidateFilter();
    }

protected:
    // Names by character codes, kinds and lines as numbers.
    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override {
        const TProcElement* a = element(Left);
        const TProcElement* b = element(Right);
        // Both indexes share the sort column, so only Left's column is checked.
        switch (Left.column()) {
        case colKind:
            return a->Kind < b->Kind;
        case colLine:
            return a->Line < b->Line;
        default:
            // QString comparison goes by UTF-16 code, so "Zeta" sorts before "alpha" because 'Z'
            // (0x5A) comes before 'a' (0x61).
            return a->Name < b->Name;
        }
    }

    // A row is shown when its name holds the search text and its class is the chosen one.
    bool filterAcceptsRow(int SourceRow, const QModelIndex&) const override {
        // The source model is FModel, set once in the dialog's constructor.
        const TProcElement* e = static_cast<TProcListModel*>(sourceModel())->At(SourceRow);
        if (!e) return false;
        // Search "cli" matches "TForm1.ButtonClick" because its lowered name contains "cli".
        const bool matches = SearchText.isEmpty() || asciiLower(e->Name).contains(SearchText);
        if (!matches) return false;
        // "keine" keeps only entries without a class part; any later combo entry keeps entries
        // whose class part equals that entry's text exactly.
        if (ClassChoice == 1) return e->ClassPart().isEmpty();
        if (ClassChoice >= 2) return e->ClassPart() == ClassText;
        return true;
    }

private:
    const TProcElement* element(const QModelIndex& Index) const {
        return static_cast<TProcListModel*>(sourceModel())->At(Index.row());
    }
};

// ---- the dialog ----

TProcListDialog::TProcListDialog(QWidget* Owner)
    : QDialog(Owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ProcListDialog"));
    setWindowTitle(QStringLiteral("Prozeduren-Liste..."));
    setFont(tahoma8());
    // Sizes in the dialog's font: it grows with the font and the screen's scale.
    setMinimumSize(CharSize(this, 58, 18));
    resize(CharSize(this, 76, 32));
    setSizeGripEnabled(true);

    SearchLabel = new QLabel(QStringLiteral("Suche:"), this);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchLabel->setBuddy(SearchEdit);
    ObjectsLabel = new QLabel(QStringLiteral("Objekte:"), this);
    ObjectsComboBoxEx = new QComboBox(this);
    ObjectsComboBoxEx->setObjectName(QStringLiteral("ObjectsComboBoxEx"));
    ObjectsComboBoxEx->setEditable(false);
    ObjectsComboBoxEx->setIconSize(QSize(16, 16));
    ObjectsComboBoxEx->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ObjectsComboBoxEx->setMinimumWidth(CharSize(ObjectsComboBoxEx, 20, 0).width());
    ObjectsLabel->setBuddy(ObjectsComboBoxEx);

    // FormCreate: the list, in an update block until the dialog shows.
    FModel = new TProcListModel(this);
    FProxy = new TProcListProxy(this);
    FProxy->setSourceModel(FModel);
    // With dynamic sorting, rows added after the first sort are placed into the current order.
    FProxy->setDynamicSortFilter(true);
    VST = new QTreeView(this);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setModel(FProxy);
    // The delegate becomes the view's child and goes with it.
    VST->setItemDelegate(new TNoFocusDelegate(VST));
    VST->setRootIsDecorated(false);
    VST->setItemsExpandable(false);
    VST->setUniformRowHeights(true);
    VST->setAllColumnsShowFocus(true);
    VST->setSelectionBehavior(QAbstractItemView::SelectRows);
    VST->setSelectionMode(QAbstractItemView::SingleSelection);
    VST->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VST->setIconSize(QSize(16, 16));
    QHeaderView* header = VST->header();
    header->setFont(tahoma8());
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Set before the header signal is connected, so it starts no sort of its own; FormShow sorts
    // by it on first show.
    header->setSortIndicator(colName, Qt::AscendingOrder);
    VST->setColumnWidth(colName, CharSize(VST, 36, 0).width());
    // The widest kind text must fit in the font this system really uses for the list.
    VST->setColumnWidth(colKind, qMax(50, VST->fontMetrics().horizontalAdvance(QStringLiteral("Fktn Me")) + 16));
    VST->setColumnWidth(colLine,
                        qMax(55, VST->fontMetrics().horizontalAdvance(QStringLiteral("9999999")) + 16));

    // Slots 0 and 1 belong to "alle" and "keine", so the first class gets index 2.
    FClassImages << emptyImage() << emptyImage();
    FModel->Icons << QIcon(QPixmap::fromImage(FClassImages[0])) << QIcon(QPixmap::fromImage(FClassImages[1]));
    ObjectsComboBoxEx->addItem(FModel->Icons[0], QStringLiteral("alle"));
    ObjectsComboBoxEx->addItem(FModel->Icons[1], QStringLiteral("keine"));

    auto* top = new QHBoxLayout;
    top->addWidget(SearchLabel);
    top->addWidget(SearchEdit, 1);
    top->addSpacing(8);
    top->addWidget(ObjectsLabel);
    top->addWidget(ObjectsComboBoxEx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(VST, 1);
    // Tab goes from the search field to the combo box to the list.
    setTabOrder(SearchEdit, ObjectsComboBoxEx);
    setTabOrder(ObjectsComboBoxEx, VST);

    // Key preview: the dialog sees every key of its controls first.
    for (QWidget* w : {static_cast<QWidget*>(SearchEdit), static_cast<QWidget*>(ObjectsComboBoxEx),
                       static_cast<QWidget*>(VST)})
        w->installEventFilter(this);

    // Search text and class choice both feed the same refilter, so each filter always uses the
    // current state of both controls.
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchEditChange(); });
    connect(ObjectsComboBoxEx, &QComboBox::currentIndexChanged, this, [this] { SearchEditChange(); });
    // Arrow keys in the list, mouse clicks and selectRow all end here, and each one can emit
    // OnGoto.
    connect(VST->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { VSTChange(); });
    connect(VST, &QAbstractItemView::doubleClicked, this, [this] { VSTDblClick(); });
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int Column, Qt::SortOrder Order) { VSTHeaderClick(Column, Order); });
}

TProcListDialog::~TProcListDialog() {
    // The list goes after this class: it must not ask the model, which asks the dialog, on its way.
    VST->setModel(nullptr);
}

// Runs before the dialog is shown, while the list is still unsorted.
void TProcListDialog::AddProc(const QString& Name, int Line, int Kind, int Position) {
    auto element = std::make_unique<TProcElement>();
    element->Name = Name;
    element->Line = Line;
    element->Kind = Kind;
    element->Position = Position;
    element->Dialog = this;
    // A name with a class part turns procedure 0 into 2 and function 1 into 3.
    if (!element->ClassPart().isEmpty()) element->Kind += 2;
    // Computing the class index now adds its combo entry at once, so the classes appear in the
    // combo box in the order they were added.
    GetClassIndex(element.get());
    FModel->Append(std::move(element));
}

int TProcListDialog::GetClassIndex(TProcElement* Element) {
    // -2 means "not yet computed". Any other value is returned from the cache, so a repeated call
    // adds no second combo entry.
    if (Element->ClassIndex != -2) return Element->ClassIndex;
    const QString classPart = Element->ClassPart();
    int index = 0;
    if (!classPart.isEmpty()) {
        index = -1;
        // The search starts at 2, which skips "alle" and "keine", and it stops at the first match.
        for (int i = 2; i < ObjectsComboBoxEx->count() && index < 0; ++i)
            if (sameAsciiCase(ObjectsComboBoxEx->itemText(i), classPart)) index = i;
        if (index < 0) {
            // The new class takes the next free index, so its image, icon and combo entry all sit
            // at that same position.
            index = ObjectsComboBoxEx->count();
            FClassImages << MakeClassImage(index);
            FModel->Icons << QIcon(QPixmap::fromImage(FClassImages.last()));
            // Adding an item must not reach SearchEditChange, which would refilter and select a
            // row while entries are still being added.
            const QSignalBlocker quiet(ObjectsComboBoxEx);
            ObjectsComboBoxEx->addItem(FModel->Icons.last(), classPart);
        }
    }
    Element->ClassIndex = index;
    return index;
}

QStringList TProcListDialog::ClassNames() const {
    QStringList names;
    for (int i = 0; i < ObjectsComboBoxEx->count(); ++i)
        names << ObjectsComboBoxEx->itemText(i);
    return names;
}

bool TProcListDialog::Execute() {
    return exec() == QDialog::Accepted;
}

TProcElement* TProcListDialog::ElementAt(const QModelIndex& Index) const {
    if (!Index.isValid()) return nullptr;
    // Accepts both proxy and source indexes. Only a proxy index needs mapping back to its source
    // row.
    const QModelIndex source = Index.model() == FProxy ? FProxy->mapToSource(Index) : Index;
    return FModel->At(source.row());
}

TProcElement* TProcListDialog::SelectedElement() const {
    // selectedRows defaults to column 0, which is present once for each selected row.
    const QModelIndexList rows = VST->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : ElementAt(rows.first());
}

void TProcListDialog::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // FShown limits this setup to the first show, so a later show keeps the user's sort and
    // filter.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TProcListDialog::FormShow() {
    // End of the update block: sort once by the header's column; "alle" without filtering, nothing
    // selected, so the editor stays where it is until the user picks an entry.
    const QHeaderView* header = VST->header();
    // One sort now replaces re-sorting after each AddProc.
    FProxy->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    // Blocked so that setting index 0 does not refilter and select the first row, which would move
    // the editor.
    const QSignalBlocker quiet(ObjectsComboBoxEx);
    ObjectsComboBoxEx->setCurrentIndex(0);
    SearchEdit->setFocus();
}

void TProcListDialog::VSTHeaderClick(int Column, Qt::SortOrder Order) {
    // The header keeps the direction for a new column and reverses it for the current one.
    FProxy->sort(Column, Order);
}

void TProcListDialog::SearchEditChange() {
    // Updates stay off while the proxy refilters and the first row is selected, so the view
    // repaints only once.
    VST->setUpdatesEnabled(false);
    const int choice = ObjectsComboBoxEx->currentIndex();
    // An empty combo reports -1, which is treated as "alle".
    FProxy->SetFilter(SearchEdit->text(), choice < 0 ? 0 : choice, ObjectsComboBoxEx->currentText());
    // Selecting the first match emits OnGoto, so the editor jumps to it on each keystroke.
    if (FProxy->rowCount() > 0) selectRow(0);
    VST->setUpdatesEnabled(true);
}

void TProcListDialog::selectRow(int Row) {
    const QModelIndex index = FProxy->index(Row, colName);
    // Moves the current index and the selection together across the whole row, which raises
    // selectionChanged and so VSTChange.
    VST->selectionModel()->setCurrentIndex(index,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    VST->scrollTo(index);
}

bool TProcListDialog::SearchEditKeyDown(int Key) {
    if (Key != Qt::Key_Down && Key != Qt::Key_Up) return false;
    const int rows = FProxy->rowCount();
    const QModelIndex current = VST->selectionModel()->currentIndex();
    int target;
    // With no current row, Down starts at the top and Up at the bottom; with 5 rows, Up picks row
    // 4.
    if (!current.isValid())
        target = Key == Qt::Key_Down ? 0 : rows - 1;
    else
        target = current.row() + (Key == Qt::Key_Down ? 1 : -1);
    // A target out of range, such as Down on the last row, selects nothing, but the key is still
    // reported as taken.
    if (target >= 0 && target < rows) selectRow(target);
    return true;
}

void TProcListDialog::VSTChange() {
    TProcElement* element = SelectedElement();
    // The signal goes out only for a real entry, not for an emptied selection.
    if (element) emit OnGoto(element, this);
}

void TProcListDialog::VSTDblClick() {
    // A double click closes with OK only when a row is selected.
    if (SelectedElement()) accept();
}

bool TProcListDialog::eventFilter(QObject* Watched, QEvent* E) {
    if (E->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(E);
        switch (key->key()) {
        // Return and Enter close with OK from any watched control, including the list.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            accept();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // In the list itself, Up and Down keep the view's own row navigation.
            if (Watched == SearchEdit) return SearchEditKeyDown(key->key());
            break;
        }
    }
    // Every other event takes the normal path to its control.
    return QDialog::eventFilter(Watched, E);
}
