// The add and edit modal's tag input: comma-ended parts become tags, the rest stays in the input.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"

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
