// The add and edit modal's tag input: comma-ended parts become tags, the rest stays in the input.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"

#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "PortalScreenFixture.h"

#include <gtest/gtest.h>

TEST(LibraryEditModalTags, CommaEndedPartsBecomeTagsOnceEach)
{
	struct FCase
	{
		const TCHAR* Text;
		TArray<FString> Tags;
		const TCHAR* Remainder;
		bool bParsed;
	};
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
	Modal->Catalogs = {Catalog(TEXT("Outer"), TEXT("Outer")), Catalog(TEXT("inner"), TEXT("Inner")), Catalog(TEXT("other"), TEXT("Other"))};

	// Editing the outer catalog: neither it nor the excluded inner one is offered.
	FVornicNewPortalItemData Outer = Catalog(TEXT("outer"), TEXT("Outer"));
	Root->OpenEditModal(Outer, {}, true, {TEXT("INNER")});
	EXPECT_FALSE(Modal->bCatalogPickerExpanded);
	EXPECT_EQ(Modal->GetListedCatalogs(), TArray<FString>({TEXT("other")}));
	Modal->HandleCatalogHeaderClicked();
	EXPECT_EQ(Modal->CatalogPickerHost->GetVisibility(), ESlateVisibility::Visible);

	// Main cannot be left without a catalog; ticking one allows it; unticking the last ticks Main.
	Modal->ToggleMainRow();
	EXPECT_TRUE(Modal->bFlag);
	Modal->ToggleCatalogRow(TEXT("other"));
	Modal->ToggleMainRow();
	EXPECT_FALSE(Modal->bFlag);
	Modal->ToggleCatalogRow(TEXT("OTHER"));
	EXPECT_TRUE(Modal->TickedCatalogs.IsEmpty());
	EXPECT_TRUE(Modal->bFlag);

	// Adding a model lists every catalog, nothing ticked, folded again.
	FVornicNewPortalItemData Model;
	Model.Name = TEXT("New");
	Root->OpenAddModelModal(Model, nullptr);
	EXPECT_EQ(Modal->GetListedCatalogs().Num(), 3);
	EXPECT_FALSE(Modal->bCatalogPickerExpanded);
	EXPECT_TRUE(Modal->TickedCatalogs.IsEmpty());
}

TEST_F(LibraryCatalogPicker, SaveNeedsANameAndHandsOnTheFields)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopEditModelModal* Modal = Root->EditModal;
	Modal->EnsureLayoutBuilt();
	TArray<FVornicNewPortalModelEditResult> Results;
	Modal->OnResult.AddLambda([&Results](const FVornicNewPortalModelEditResult& Result) { Results.Add(Result); });
	FVornicNewPortalItemData Model;
	Model.Name = TEXT("  ");
	Model.Tags = {TEXT(" a "), TEXT("A"), TEXT("")};
	Root->OpenAddModelModal(Model, nullptr);
	EXPECT_EQ(Modal->Tags, TArray<FString>({TEXT("a")}));
	EXPECT_EQ(Modal->UploadSection->GetVisibility(), ESlateVisibility::Visible);
	Modal->Save();
	EXPECT_TRUE(Results.IsEmpty());
	EXPECT_EQ(Modal->GetNameError(), TEXT("Enter a model name."));
	EXPECT_TRUE(Modal->IsOpen());

	Modal->NameInput->SetText(FText::FromString(TEXT(" Pump house ")));
	Modal->HandleNameTextChanged(Modal->NameInput->GetText());
	EXPECT_TRUE(Modal->GetNameError().IsEmpty());
	Modal->TagsInput->SetText(FText::FromString(TEXT("b, c")));
	Modal->HandleTagsInputChanged(Modal->TagsInput->GetText());
	Modal->UploadToggle->Flip();
	Modal->Save();
	ASSERT_EQ(Results.Num(), 1);
	EXPECT_EQ(Results[0].Name, TEXT("Pump house"));
	EXPECT_EQ(Results[0].Tags, TArray<FString>({TEXT("a"), TEXT("b"), TEXT("c")}));
	EXPECT_TRUE(Results[0].bUploadToCloud);
	EXPECT_TRUE(Results[0].bInMainLibrary);
	EXPECT_FALSE(Modal->IsOpen());

	// Editing a catalog: no upload row, upload never asked, the catalog error text.
	FVornicNewPortalItemData Outer = Catalog(TEXT("outer"), TEXT(""));
	Root->OpenEditModal(Outer, {}, true, {});
	EXPECT_EQ(Modal->UploadSection->GetVisibility(), ESlateVisibility::Collapsed);
	Modal->Save();
	EXPECT_EQ(Modal->GetNameError(), TEXT("Enter a catalog name."));
	Modal->NameInput->SetText(FText::FromString(TEXT("Outer")));
	Modal->Save();
	ASSERT_EQ(Results.Num(), 2);
	EXPECT_FALSE(Results[1].bUploadToCloud);
	EXPECT_EQ(Results[1].Guid, TEXT("outer"));
}
