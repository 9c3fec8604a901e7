// The add and edit modal's tag input: comma-ended parts become tags, the rest stays in the input.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"

#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "Components/Border.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Components/WrapBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "PortalScreenFixture.h"

#include <gtest/gtest.h>

// Checks the library's add and edit modal: tag parsing, the catalog picker, saving, the texts of
// each mode, the 16:9 preview crop and the tag chips. Parsing and cropping are static calls
// checked against tables of cases. The other tests build a root, take its EditModal and call
// EnsureLayoutBuilt before they touch a widget. They then open the modal and mostly call its
// handlers directly, reading the results from its fields, its widgets or the OnModelEdited
// delegate. The last test also shows the root on screen, because it clicks a real button.
TEST(LibraryEditModalTags, CommaEndedPartsBecomeTagsOnceEach)
{
	struct FCase
	{
		const TCHAR* Text;
		TArray<FString> Tags;
		// Compared untrimmed: "a, b" leaves " b" with its leading space, so the input is not
		// altered under someone still typing.
		const TCHAR* Remainder;
		// True once the text holds a comma, even if no tag comes out of it, as with ",,,"; false
		// only for the row without one.
		bool bParsed;
	};
	// In " Foo ,foo," the first part is trimmed to "Foo" and the second matches it when case is
	// ignored, so one tag is left. Blank parts between commas add nothing.
	const FCase Cases[] = {
		{TEXT("a, b,"), {TEXT("a"), TEXT("b")}, TEXT(""), true},
		{TEXT(" Foo ,foo,"), {TEXT("Foo")}, TEXT(""), true},
		{TEXT("a, b"), {TEXT("a")}, TEXT(" b"), true},
		{TEXT(",,,"), {}, TEXT(""), true},
		{TEXT("word"), {}, TEXT("word"), false},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FString> Tags;
		FString Remainder;
		EXPECT_EQ(UVornicNewPortalDesktopEditModelModal::ParseTagText(Case.Text, Tags, Remainder), Case.bParsed) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Tags, Case.Tags) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Remainder, Case.Remainder) << TCHAR_TO_UTF8(Case.Text);
	}
	// A committed tag is not added twice; a save also takes the word still being typed.
	TArray<FString> Tags = {TEXT("Pump")};
	FString Remainder;
	// Tags goes in already filled, so parsing must add to the list and compare with what it holds.
	// "PUMP" meets "Pump" and is dropped, " valve" has no comma and becomes the remainder, and
	// TagsForSave then trims and appends it.
	UVornicNewPortalDesktopEditModelModal::ParseTagText(TEXT("PUMP, valve"), Tags, Remainder);
	EXPECT_EQ(Tags, TArray<FString>({TEXT("Pump")}));
	EXPECT_EQ(UVornicNewPortalDesktopEditModelModal::TagsForSave(Tags, Remainder), TArray<FString>({TEXT("Pump"), TEXT("valve")}));
}

namespace
{
	class LibraryCatalogPicker : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		static FVornicNewPortalItemData Catalog(const TCHAR* Guid, const TCHAR* Name)
		{
			FVornicNewPortalItemData Item;
			Item.Guid = Guid;
			Item.Name = Name;
			Item.Kind = EVornicNewPortalItemKind::Catalog;
			return Item;
		}
	};
}

TEST_F(LibraryCatalogPicker, MainStaysTickedWhileNoCatalogIsAndACatalogIsNeverOfferedInsideItself)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopEditModelModal* Modal = Root->EditModal;
	ASSERT_NE(Modal, nullptr);
	Modal->EnsureLayoutBuilt();
	// The GUIDs differ in case on purpose: "Outer" here against "outer" on the edited item, and
	// "inner" against the excluded "INNER". Only "other" is left if both comparisons ignore case.
	Modal->CatalogItems = {Catalog(TEXT("Outer"), TEXT("Outer")), Catalog(TEXT("inner"), TEXT("Inner")), Catalog(TEXT("other"), TEXT("Other"))};

	// Editing the outer catalog: neither it nor the excluded inner one is offered.
	FVornicNewPortalItemData Outer = Catalog(TEXT("outer"), TEXT("Outer"));
	Root->OpenEditModal(Outer, {}, true, {TEXT("INNER")});
	EXPECT_FALSE(Modal->bCatalogPickerExpanded);
	EXPECT_EQ(Modal->GetListedCatalogs(), TArray<FString>({TEXT("other")}));
	// The picker opens folded; a click on its header is what makes the host visible.
	Modal->HandleCatalogHeaderClicked();
	EXPECT_EQ(Modal->CatalogPickerHost->GetVisibility(), ESlateVisibility::Visible);

	// Main cannot be left without a catalog; ticking one allows it; unticking the last ticks Main.
	Modal->ToggleMainRow();
	EXPECT_TRUE(Modal->bShowInMain);
	Modal->ToggleCatalogRow(TEXT("other"));
	Modal->ToggleMainRow();
	EXPECT_FALSE(Modal->bShowInMain);
	// "OTHER" must untick the row ticked as "other". That empties the selection, and Main comes
	// back without a call to ToggleMainRow.
	Modal->ToggleCatalogRow(TEXT("OTHER"));
	EXPECT_TRUE(Modal->SelectedCatalogGuids.IsEmpty());
	EXPECT_TRUE(Modal->bShowInMain);

	// Adding a model lists every catalog, nothing ticked, folded again.
	FVornicNewPortalItemData Model;
	Model.Name = TEXT("New");
	// The same modal object is opened again, so this also shows that the exclusions, the ticks and
	// the unfolded state of the edit before it do not carry over.
	Root->OpenAddModelModal(Model, nullptr);
	EXPECT_EQ(Modal->GetListedCatalogs().Num(), 3);
	EXPECT_FALSE(Modal->bCatalogPickerExpanded);
	EXPECT_TRUE(Modal->SelectedCatalogGuids.IsEmpty());
}

TEST_F(LibraryCatalogPicker, SaveNeedsANameAndHandsOnTheFields)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopEditModelModal* Modal = Root->EditModal;
	Modal->EnsureLayoutBuilt();
	TArray<FVornicNewPortalModelEditResult> Results;
	// Both saves below report through this one handler, so Results[0] is the added model and
	// Results[1] the edited catalog.
	Modal->OnModelEdited.AddLambda([&Results](const FVornicNewPortalModelEditResult& Result) { Results.Add(Result); });
	FVornicNewPortalItemData Model;
	Model.Name = TEXT("  ");
	// The package being added may carry a GUID already; an add hands on none.
	Model.Guid = TEXT("pkg-1");
	// Opening the modal tidies incoming tags too: " a " is trimmed, "A" repeats it and the blank
	// one is dropped, which leaves just "a".
	Model.Tags = {TEXT(" a "), TEXT("A"), TEXT("")};
	Root->OpenAddModelModal(Model, nullptr);
	EXPECT_EQ(Modal->Tags, TArray<FString>({TEXT("a")}));
	EXPECT_EQ(Modal->UploadSection->GetVisibility(), ESlateVisibility::Visible);
	// A name of spaces counts as empty: nothing is broadcast, the error is set and the modal stays
	// open for another try.
	Modal->Save();
	EXPECT_TRUE(Results.IsEmpty());
	EXPECT_EQ(Modal->GetNameError(), TEXT("Enter a model name."));
	EXPECT_TRUE(Modal->IsOpen());

	Modal->NameInput->SetText(FText::FromString(TEXT(" Pump house ")));
	Modal->HandleNameTextChanged(Modal->NameInput->GetText());
	EXPECT_TRUE(Modal->GetNameError().IsEmpty());
	// The handler turns "b" into a tag and leaves " c" in the input; Save adds that rest, so the
	// result is a, b, c.
	Modal->TagsInput->SetText(FText::FromString(TEXT("b, c")));
	Modal->HandleTagsTextChanged(Modal->TagsInput->GetText());
	Modal->UploadToggle->Flip();
	Modal->Save();
	ASSERT_EQ(Results.Num(), 1);
	EXPECT_EQ(Results[0].Name, TEXT("Pump house"));
	EXPECT_TRUE(Results[0].Guid.IsEmpty());
	EXPECT_EQ(Results[0].Tags, TArray<FString>({TEXT("a"), TEXT("b"), TEXT("c")}));
	EXPECT_TRUE(Results[0].bUploadToCloud);
	EXPECT_TRUE(Results[0].bShowInMain);
	EXPECT_FALSE(Modal->IsOpen());

	// Editing a catalog: no upload row, upload never asked, the catalog error text.
	FVornicNewPortalItemData Outer = Catalog(TEXT("outer"), TEXT(""));
	// The upload toggle was flipped on for the model before this, yet the catalog's result must
	// still say no upload.
	Root->OpenEditModal(Outer, {}, true, {});
	EXPECT_EQ(Modal->UploadSection->GetVisibility(), ESlateVisibility::Collapsed);
	Modal->Save();
	EXPECT_EQ(Modal->GetNameError(), TEXT("Enter a catalog name."));
	Modal->NameInput->SetText(FText::FromString(TEXT("Outer")));
	Modal->Save();
	ASSERT_EQ(Results.Num(), 2);
	EXPECT_FALSE(Results[1].bUploadToCloud);
	EXPECT_EQ(Results[1].Guid, TEXT("outer"));
	EXPECT_TRUE(Results[1].bIsCatalog);
	EXPECT_FALSE(Results[0].bIsCatalog);
}

TEST_F(LibraryCatalogPicker, EachModeNamesItselfAndTheNameErrorFramesTheFieldInRed)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopEditModelModal* Modal = Root->EditModal;
	Modal->EnsureLayoutBuilt();
	struct FCase
	{
		EVornicNewPortalEditModalMode Mode;
		const TCHAR* Title;
		const TCHAR* Subtitle;
		const TCHAR* Save;
		const TCHAR* Glyph;
		const TCHAR* Caption;
		bool bUpload;
	};
	// The glyph and caption depend on model or catalog, the save label on add or edit, and the
	// upload row is shown for AddModel alone.
	const FCase Cases[] = {
		{EVornicNewPortalEditModalMode::AddModel, TEXT("Add Model"), TEXT("Upload a 3D model to your library"), TEXT("Add Model"), TEXT("box"),
			TEXT("Upload Preview image"), true},
		{EVornicNewPortalEditModalMode::EditModel, TEXT("Edit Model"), TEXT("Update this model's details"), TEXT("Save"), TEXT("box"),
			TEXT("Upload Preview image"), false},
		{EVornicNewPortalEditModalMode::AddCatalog, TEXT("Add Catalog"), TEXT("Create a catalog to organize your models"), TEXT("Add Catalog"), TEXT("folder"),
			TEXT("Upload Catalog cover"), false},
		{EVornicNewPortalEditModalMode::EditCatalog, TEXT("Edit Catalog"), TEXT("Update this catalog's details"), TEXT("Save"), TEXT("folder"),
			TEXT("Upload Catalog cover"), false},
	};
	for (const FCase& Case : Cases)
	{
		// Item and Mode are set by hand and OpenInternal is called directly, so the rows differ in
		// nothing but the mode. The fresh item keeps data from one row out of the next.
		Modal->Item = FVornicNewPortalItemData();
		Modal->Item.Guid = TEXT("g-1");
		Modal->Mode = Case.Mode;
		Modal->OpenInternal();
		EXPECT_EQ(Modal->GetTitle(), Case.Title);
		EXPECT_EQ(Modal->SubtitleText->GetText().ToString(), Case.Subtitle);
		EXPECT_EQ(Modal->SaveButton->LabelText, Case.Save);
		EXPECT_EQ(Modal->HeaderIcon->Icon, FName(Case.Glyph));
		EXPECT_EQ(Modal->DropzoneCaption->GetText().ToString(), Case.Caption);
		EXPECT_EQ(Modal->UploadSection->GetVisibility() == ESlateVisibility::Visible, Case.bUpload);
	}
	// A blank name: the message and a red frame; a typed name takes both away.
	Modal->NameInput->SetText(FText::FromString(TEXT("   ")));
	Modal->Save();
	// The loop leaves the modal in EditCatalog, its last row, which is why the message speaks of a
	// catalog. Reordering the cases can change this text.
	EXPECT_EQ(Modal->GetNameError(), TEXT("Enter a catalog name."));
	EXPECT_EQ(Modal->NameFrame->Background.OutlineSettings.Color.GetSpecifiedColor(), FVornicNewPortalStyle::Red());
	Modal->NameInput->SetText(FText::FromString(TEXT("Boxes")));
	Modal->HandleNameTextChanged(Modal->NameInput->GetText());
	EXPECT_TRUE(Modal->GetNameError().IsEmpty());
	EXPECT_NE(Modal->NameFrame->Background.OutlineSettings.Color.GetSpecifiedColor(), FVornicNewPortalStyle::Red());
}

TEST_F(LibraryCatalogPicker, TheChosenPictureShowsCroppedTo16By9AndTagChipsRemoveTheirTag)
{
	struct FCase
	{
		float Width;
		float Height;
		FBox2D Region;
	};
	// Regions are fractions of the picture, not pixels. 200x100 has a ratio of 2, wider than 16:9
	// (1.7778), so 1.7778 / 2 = 0.8889 of the width is kept and 0.0556 is cut from each side.
	// 100x200 is too tall: 56.25 of 200 rows are kept, 0.28125 of the height, starting at (1 -
	// 0.28125) / 2 = 0.359375.
	const FCase Cases[] = {
		{200.f, 100.f, FBox2D(FVector2D(0.0555556, 0.0), FVector2D(0.9444444, 1.0))},
		{100.f, 200.f, FBox2D(FVector2D(0.0, 0.359375), FVector2D(1.0, 0.640625))},
		{100.f, 100.f, FBox2D(FVector2D(0.0, 0.21875), FVector2D(1.0, 0.78125))},
		{160.f, 90.f, FBox2D(FVector2D(0.0, 0.0), FVector2D(1.0, 1.0))},
	};
	for (const FCase& Case : Cases)
	{
		const FBox2D Region = UVornicNewPortalDesktopEditModelModal::CropTo16By9(Case.Width, Case.Height);
		EXPECT_NEAR(Region.Min.X, Case.Region.Min.X, 1e-4) << Case.Width << "x" << Case.Height;
		EXPECT_NEAR(Region.Min.Y, Case.Region.Min.Y, 1e-4) << Case.Width << "x" << Case.Height;
		EXPECT_NEAR(Region.Max.X, Case.Region.Max.X, 1e-4) << Case.Width << "x" << Case.Height;
		EXPECT_NEAR(Region.Max.Y, Case.Region.Max.Y, 1e-4) << Case.Width << "x" << Case.Height;
	}

	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopEditModelModal* Modal = Root->EditModal;
	Modal->EnsureLayoutBuilt();
	FVornicNewPortalItemData Model;
	Model.Name = TEXT("Pump");
	Model.Tags = {TEXT("Pump"), TEXT("valve")};
	Root->OpenAddModelModal(Model, nullptr);
	// No picture and no default: only the caption panel.
	EXPECT_EQ(Modal->DropzonePreview->GetVisibility(), ESlateVisibility::Collapsed);
	// The same size as the first crop case, so the brush's UV region must start at 0.0555556,
	// which ties the preview to CropTo16By9.
	UTexture2D* Picture = UTexture2D::CreateTransient(200, 100, PF_B8G8R8A8);
	Root->SetEditModalPreview(Picture);
	// The picture is visible but takes no pointer input, and the caption content stays shown along
	// with it.
	EXPECT_EQ(Modal->DropzonePreview->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Modal->DropzonePreview->GetBrush().GetResourceObject(), Picture);
	EXPECT_NEAR(Modal->DropzonePreview->GetBrush().GetUVRegion().Min.X, 0.0555556, 1e-4);
	EXPECT_EQ(Modal->DropzoneContent->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	// The catalog's default picture stands in for a catalog without one.
	UTexture2D* Cover = UTexture2D::CreateTransient(16, 9, PF_B8G8R8A8);
	Root->SetEditModalDefaultThumbnails(nullptr, Cover);
	Root->RequestNewCatalog();
	EXPECT_EQ(Modal->DropzonePreview->GetBrush().GetResourceObject(), Cover);

	// Each chip's remove button takes its tag away (in any case).
	Root->OpenAddModelModal(Model, nullptr);
	// Reopening with the model brings its two tags back after the catalog step, one chip for each.
	ASSERT_EQ(Modal->TagChipsBox->GetChildrenCount(), 2);
	// The click below finds its button by name among the widgets on screen, so the root has to be
	// shown and ticked first.
	Show(Root);
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("EditTagRemove0")));
	// Button 0 belongs to the first tag, "Pump". The tag list and the chips are both checked,
	// since removing a tag must update the two together.
	EXPECT_EQ(Modal->Tags, TArray<FString>({TEXT("valve")}));
	EXPECT_EQ(Modal->TagChipsBox->GetChildrenCount(), 1);
}
