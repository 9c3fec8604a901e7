#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopEditModelModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("EditModel"), TEXT("Edit model"));
}

namespace VornicNewPortalEditModelModal
{
	void AddTag(TArray<FString>& Tags, const FString& Part)
	{
		const FString Tag = Part.TrimStartAndEnd();
		if (!Tag.IsEmpty() && !Tags.ContainsByPredicate([&Tag](const FString& Known) { return Known.Equals(Tag, ESearchCase::IgnoreCase); }))
		{
			Tags.Add(Tag);
		}
	}
}

bool UVornicNewPortalDesktopEditModelModal::ParseTagText(const FString& Text, TArray<FString>& InOutTags, FString& OutRemainder)
{
	OutRemainder = Text;
	if (!Text.Contains(TEXT(",")))
	{
		return false;
	}
	TArray<FString> Parts;
	Text.ParseIntoArray(Parts, TEXT(","), true);
	OutRemainder.Reset();
	if (!Text.EndsWith(TEXT(",")) && Parts.Num() > 0)
	{
		OutRemainder = Parts.Pop();
	}
	for (const FString& Part : Parts)
	{
		VornicNewPortalEditModelModal::AddTag(InOutTags, Part);
	}
	return true;
}

TArray<FString> UVornicNewPortalDesktopEditModelModal::TagsForSave(const TArray<FString>& Committed, const FString& PendingText)
{
	TArray<FString> Result = Committed;
	TArray<FString> Parts;
	PendingText.ParseIntoArray(Parts, TEXT(","), true);
	for (const FString& Part : Parts)
	{
		VornicNewPortalEditModelModal::AddTag(Result, Part);
	}
	return Result;
}

void UVornicNewPortalDesktopEditModelModal::HandleTagsTextChanged(const FString& Text)
{
	FString Remainder;
	TagsInputText = Text;
	if (ParseTagText(Text, Tags, Remainder))
	{
		TagsInputText = Remainder;
	}
}

// Catalog picker ---------------------------------------------------------------------------------

void UVornicNewPortalDesktopEditModelModal::BuildContent()
{
	using FStyle = FVornicNewPortalStyle;
	if (!FStyle::CatalogsEnabled())
	{
		return;
	}
	UBorder* Section = NewRoundedBorder(FStyle::Surface(), 12.f, FStyle::Border(0.08f), 1.f, FMargin(0.f), TEXT("EditCatalogPicker"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
	UButton* Header = NewWidget<UButton>(TEXT("EditCatalogHeader"));
	UHorizontalBox* HeaderRow = NewWidget<UHorizontalBox>(nullptr);
	if (!Section || !Column || !Header || !HeaderRow)
	{
		return;
	}
	Section->SetContent(Column);
	StyleButton(Header, FLinearColor::Transparent, 12.f);
	Header->AddChild(HeaderRow);
	Header->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopEditModelModal::HandleCatalogHeaderClicked);
	USizeBox* TileBox = NewWidget<USizeBox>(nullptr);
	UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.12f), 11.f, FStyle::AccentA(0.30f), 1.f, FMargin(0.f));
	if (TileBox && Tile)
	{
		TileBox->SetWidthOverride(40.f);
		TileBox->SetHeightOverride(40.f);
		TileBox->AddChild(Tile);
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		Tile->SetContent(NewIcon(TEXT("folder-plus"), 17.f, FStyle::Accent()));
		AddTo(HeaderRow, TileBox, HAlign_Left, VAlign_Center, FMargin(14.f, 13.f, 12.f, 13.f));
	}
	UVerticalBox* Titles = NewWidget<UVerticalBox>(nullptr);
	AddTo(Titles, NewText(VornicNewPortalLoc(TEXT("AddToCatalogNP"), TEXT("Add to catalog")), 12.f, FStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top);
	CatalogSubText = NewText(FString(), 10.f, FStyle::Text6(), TEXT("Regular"), TEXT("EditCatalogSubText"));
	AddTo(Titles, CatalogSubText, HAlign_Left, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
	AddTo(HeaderRow, Titles, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(HeaderRow, NewIcon(TEXT("chevron-down"), 15.f, FStyle::Text5()), HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 14.f, 0.f));
	AddTo(Column, Header, HAlign_Fill, VAlign_Top);

	UVerticalBox* Host = NewWidget<UVerticalBox>(TEXT("EditCatalogRowsHost"));
	USizeBox* Limit = NewWidget<USizeBox>(nullptr);
	UScrollBox* Scroll = NewWidget<UScrollBox>(nullptr);
	CatalogRowsBox = NewWidget<UVerticalBox>(TEXT("EditCatalogRows"));
	if (Host && Limit && Scroll && CatalogRowsBox)
	{
		AddTo(Host, NewVerticalRule(0.06f), HAlign_Fill, VAlign_Top);
		Limit->SetMaxDesiredHeight(198.f);
		Limit->AddChild(Scroll);
		AddTo(Scroll, CatalogRowsBox, HAlign_Fill, VAlign_Top, FMargin(7.f));
		AddTo(Host, Limit, HAlign_Fill, VAlign_Top);
		Host->SetVisibility(ESlateVisibility::Collapsed);
		CatalogPickerHost = Host;
		AddTo(Column, Host, HAlign_Fill, VAlign_Top);
	}
	AddTo(ContentBox, Section, HAlign_Fill, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	RebuildCatalogRows();
}

void UVornicNewPortalDesktopEditModelModal::OpenInternal()
{
	bCatalogPickerExpanded = false;
	TickedCatalogs.Reset();
	ExcludedCatalogs.Reset();
	OpenDialog();
	if (CatalogPickerHost)
	{
		CatalogPickerHost->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (CatalogSubText)
	{
		CatalogSubText->SetText(FText::FromString(Mode == 0 ? VornicNewPortalLoc(TEXT("ChooseWhereThisModelIsListed"), TEXT("Choose where this model is listed"))
															: VornicNewPortalLoc(TEXT("ChooseWhereThisCatalogIsNested"), TEXT("Choose where this catalog is nested"))));
	}
	RebuildCatalogRows();
}

void UVornicNewPortalDesktopEditModelModal::HandleCatalogHeaderClicked()
{
	bCatalogPickerExpanded = !bCatalogPickerExpanded;
	if (CatalogPickerHost)
	{
		CatalogPickerHost->SetVisibility(bCatalogPickerExpanded ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

bool UVornicNewPortalDesktopEditModelModal::IsCatalogTicked(const FString& Guid) const
{
	return TickedCatalogs.ContainsByPredicate([&Guid](const FString& Known) { return Known.Equals(Guid, ESearchCase::IgnoreCase); });
}

void UVornicNewPortalDesktopEditModelModal::ToggleMainRow()
{
	// Main can be left only for at least one catalog.
	bFlag = !bFlag || TickedCatalogs.Num() == 0;
	RebuildCatalogRows();
}

void UVornicNewPortalDesktopEditModelModal::ToggleCatalogRow(const FString& Guid)
{
	if (IsCatalogTicked(Guid))
	{
		TickedCatalogs.RemoveAll([&Guid](const FString& Known) { return Known.Equals(Guid, ESearchCase::IgnoreCase); });
	}
	else
	{
		TickedCatalogs.Add(Guid);
	}
	if (TickedCatalogs.Num() == 0)
	{
		bFlag = true;
	}
	RebuildCatalogRows();
}

void UVornicNewPortalDesktopEditModelModal::AddCatalogRow(const TCHAR* Name, const FString& Label, const FName& Glyph, const FLinearColor& Tint, bool bTicked,
	TFunction<void()> OnClick)
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Row = NewWidget<UOverlay>(nullptr);
	UButton* Catcher = NewWidget<UButton>(Name);
	UBorder* Body = NewRoundedBorder(FLinearColor::Transparent, 9.f, FLinearColor::Transparent, 0.f, FMargin(10.f, 9.f));
	UHorizontalBox* Line = NewWidget<UHorizontalBox>(nullptr);
	if (!Row || !Catcher || !Body || !Line)
	{
		return;
	}
	StyleButton(Catcher, FLinearColor::Transparent, 9.f);
	UVornicNewPortalClickProxy::Bind(this, Catcher, OnClick);
	AddTo(Row, Catcher, HAlign_Fill, VAlign_Fill);
	Body->SetVisibility(ESlateVisibility::HitTestInvisible);
	Body->SetContent(Line);
	AddTo(Row, Body, HAlign_Fill, VAlign_Fill);
	USizeBox* TickBox = NewWidget<USizeBox>(nullptr);
	UBorder* Tick = bTicked ? NewRoundedBorder(FStyle::Accent(), 6.f, FLinearColor::Transparent, 0.f, FMargin(0.f))
							: NewRoundedBorder(FLinearColor::Transparent, 6.f, FStyle::Border(0.16f), 1.6f, FMargin(0.f));
	if (TickBox && Tick)
	{
		TickBox->SetWidthOverride(20.f);
		TickBox->SetHeightOverride(20.f);
		TickBox->AddChild(Tick);
		if (bTicked)
		{
			Tick->SetHorizontalAlignment(HAlign_Center);
			Tick->SetVerticalAlignment(VAlign_Center);
			Tick->SetContent(NewIcon(TEXT("check"), 12.f, FStyle::OnAccent()));
		}
		AddTo(Line, TickBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	}
	USizeBox* GlyphBox = NewWidget<USizeBox>(nullptr);
	UBorder* GlyphTile = NewRoundedBorder(FStyle::AccentA(0.10f), 8.f, FLinearColor::Transparent, 0.f, FMargin(0.f));
	if (GlyphBox && GlyphTile)
	{
		GlyphBox->SetWidthOverride(28.f);
		GlyphBox->SetHeightOverride(28.f);
		GlyphBox->AddChild(GlyphTile);
		GlyphTile->SetHorizontalAlignment(HAlign_Center);
		GlyphTile->SetVerticalAlignment(VAlign_Center);
		GlyphTile->SetContent(NewIcon(Glyph, 13.f, Tint));
		AddTo(Line, GlyphBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	}
	AddTo(Line, NewText(Label, 12.f, FStyle::Text2(), TEXT("Bold")), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(CatalogRowsBox, Row, HAlign_Fill, VAlign_Top);
}

void UVornicNewPortalDesktopEditModelModal::RebuildCatalogRows()
{
	++CatalogRowsBuilt;
	ListedCatalogs.Reset();
	if (!CatalogRowsBox)
	{
		return;
	}
	CatalogRowsBox->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalDesktopEditModelModal> WeakThis(this);
	AddCatalogRow(TEXT("EditCatalogMain"), VornicNewPortalLoc(TEXT("Main"), TEXT("Main")), TEXT("panel-top"), FVornicNewPortalStyle::BlueText(), bFlag,
		[WeakThis]() { if (WeakThis.IsValid()) { WeakThis->ToggleMainRow(); } });
	const bool bEditingCatalog = Mode != 0 && !Item.Guid.IsEmpty();
	for (const FVornicNewPortalItemData& Catalog : Catalogs)
	{
		const FString Guid = Catalog.Guid;
		const bool bExcluded = ExcludedCatalogs.ContainsByPredicate([&Guid](const FString& Known) { return Known.Equals(Guid, ESearchCase::IgnoreCase); });
		if (bExcluded || (bEditingCatalog && Item.Guid.Equals(Guid, ESearchCase::IgnoreCase)))
		{
			continue;
		}
		AddCatalogRow(*FString::Printf(TEXT("EditCatalogRow%d"), ListedCatalogs.Num()), Catalog.Name, TEXT("folder"), FVornicNewPortalStyle::Accent(),
			IsCatalogTicked(Guid), [WeakThis, Guid]() { if (WeakThis.IsValid()) { WeakThis->ToggleCatalogRow(Guid); } });
		ListedCatalogs.Add(Guid);
	}
}
