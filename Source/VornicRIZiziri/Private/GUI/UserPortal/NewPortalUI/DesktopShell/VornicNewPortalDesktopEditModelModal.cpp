#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"

#include "Components/Border.h"
#include "Components/EditableTextBox.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"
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
	TWeakObjectPtr<UVornicNewPortalDesktopEditModelModal> WeakThis(this);
	// The picture drop zone.
	UTextBlock* DropLabel = nullptr;
	UButton* Drop = MakeTextButton(TEXT("EditDropzone"), VornicNewPortalLoc(TEXT("UploadPreviewImage"), TEXT("Upload Preview image")), DropLabel);
	if (Drop)
	{
		StyleButton(Drop, FStyle::Surface(), 12.f, FStyle::Border(0.12f), 1.f);
		VornicNewPortalLibraryVisuals::StyleButtonLabel(DropLabel, 12.f, FStyle::Text4(), FMargin(14.f, 26.f));
		UVornicNewPortalClickProxy::Bind(this, Drop, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->RequestPicture(); } });
		AddTo(ContentBox, Drop, HAlign_Fill, VAlign_Top);
	}
	auto Field = [this](const TCHAR* Name, const FString& Label, const FString& Hint) -> UEditableTextBox* {
		UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
		UBorder* Frame = NewRoundedBorder(FStyle::Surface3(), 11.f, FStyle::Border(0.08f), 1.f, FMargin(13.f, 10.f));
		UEditableTextBox* Input = NewWidget<UEditableTextBox>(Name);
		if (!Column || !Frame || !Input)
		{
			return Input;
		}
		Input->SetHintText(FText::FromString(Hint));
		// The frame draws the field; the box itself is the portal's borderless field look.
		Input->SetWidgetStyle(FStyle::FieldStyle(13.f, FStyle::Text(), FStyle::Text()));
		Frame->SetContent(Input);
		AddTo(Column, NewText(Label, 10.f, FStyle::Text7(), TEXT("Black")), HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 7.f));
		AddTo(Column, Frame, HAlign_Fill, VAlign_Top);
		AddTo(ContentBox, Column, HAlign_Fill, VAlign_Top, FMargin(0.f, 14.f, 0.f, 0.f));
		return Input;
	};
	NameInput = Field(TEXT("EditNameInput"), VornicNewPortalLoc(TEXT("NameHeader"), TEXT("NAME")), VornicNewPortalLoc(TEXT("ModelName"), TEXT("Model name")));
	if (NameInput)
	{
		NameInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopEditModelModal::HandleNameTextChanged);
	}
	NameError = NewText(FString(), 11.f, FStyle::Red(), TEXT("Regular"), TEXT("EditNameError"));
	if (NameError)
	{
		NameError->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(ContentBox, NameError, HAlign_Fill, VAlign_Top, FMargin(2.f, 6.f, 2.f, 0.f));
	}
	PublisherInput = Field(TEXT("EditPublisherInput"), VornicNewPortalLoc(TEXT("PublisherHeader"), TEXT("PUBLISHER")), VornicNewPortalLoc(TEXT("Publisher"), TEXT("Publisher")));
	TagsInput = Field(TEXT("EditTagsInput"), VornicNewPortalLoc(TEXT("TagsHeader"), TEXT("TAGS")),
		VornicNewPortalLoc(TEXT("TypeATagAndPressComma"), TEXT("Type a tag and press comma")));
	if (TagsInput)
	{
		TagsInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopEditModelModal::HandleTagsInputChanged);
	}
	TagChipsBox = NewWidget<UWrapBox>(TEXT("EditTagChips"));
	if (TagChipsBox)
	{
		TagChipsBox->SetInnerSlotPadding(FVector2D(6.f, 6.f));
		AddTo(ContentBox, TagChipsBox, HAlign_Fill, VAlign_Top, FMargin(0.f, 8.f, 0.f, 0.f));
	}
	UBorder* DescriptionFrame = NewRoundedBorder(FStyle::Surface3(), 11.f, FStyle::Border(0.08f), 1.f, FMargin(13.f, 11.f));
	DescriptionInput = NewWidget<UMultiLineEditableTextBox>(TEXT("EditDescriptionInput"));
	if (DescriptionFrame && DescriptionInput)
	{
		DescriptionInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("AddAShortDescription"), TEXT("Add a short description\u2026"))));
		const FEditableTextBoxStyle DescriptionLook = FStyle::FieldStyle(12.f, FStyle::Text(), FStyle::Text());
		DescriptionInput->SetWidgetStyle(DescriptionLook);
		DescriptionInput->SetTextStyle(DescriptionLook.TextStyle);
		DescriptionFrame->SetContent(DescriptionInput);
		AddTo(ContentBox, NewText(VornicNewPortalLoc(TEXT("DescriptionHeader"), TEXT("DESCRIPTION")), 10.f, FStyle::Text7(), TEXT("Black")), HAlign_Left,
			VAlign_Top, FMargin(0.f, 14.f, 0.f, 7.f));
		AddTo(ContentBox, DescriptionFrame, HAlign_Fill, VAlign_Top);
	}
	UBorder* Upload = NewRoundedBorder(FStyle::Surface(), 12.f, FStyle::Border(0.08f), 1.f, FMargin(14.f, 12.f), TEXT("EditUploadSection"));
	UHorizontalBox* UploadRow = NewWidget<UHorizontalBox>(nullptr);
	if (Upload && UploadRow)
	{
		Upload->SetContent(UploadRow);
		UVerticalBox* Texts = NewWidget<UVerticalBox>(nullptr);
		AddTo(Texts, NewText(VornicNewPortalLoc(TEXT("UploadToCloud"), TEXT("Upload to cloud")), 12.f, FStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top);
		AddTo(Texts, NewText(VornicNewPortalLoc(TEXT("StoreThisModelInYourVornicCloudAccount"), TEXT("Store this model in your Vornic cloud account")), 10.f,
						 FStyle::Text6()),
			HAlign_Left, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
		AddTo(UploadRow, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		UploadToggle = NewWidget<UVornicNewPortalToggle>(TEXT("EditUploadToggle"));
		AddTo(UploadRow, UploadToggle, HAlign_Right, VAlign_Center);
		UploadSection = Upload;
		AddTo(ContentBox, Upload, HAlign_Fill, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	}
	if (FStyle::CatalogsEnabled())
	{
		BuildCatalogSection();
	}
	UHorizontalBox* Footer = NewWidget<UHorizontalBox>(TEXT("EditFooter"));
	UTextBlock* CancelLabel = nullptr;
	UButton* Cancel = MakeTextButton(TEXT("EditCancel"), VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), CancelLabel);
	UButton* SaveButton = MakeTextButton(TEXT("EditSave"), VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model")), SaveLabel);
	if (Footer && Cancel && SaveButton)
	{
		StyleButton(Cancel, FLinearColor::Transparent, 10.f, FStyle::Border(0.14f), 1.f);
		VornicNewPortalLibraryVisuals::StyleButtonLabel(CancelLabel, 12.f, FStyle::Text2(), FMargin(20.f, 12.f));
		StyleButton(SaveButton, FStyle::Accent(), 10.f);
		VornicNewPortalLibraryVisuals::StyleButtonLabel(SaveLabel, 13.f, FStyle::OnAccent(), FMargin(26.f, 12.f));
		UVornicNewPortalClickProxy::Bind(this, Cancel, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Close(); } });
		UVornicNewPortalClickProxy::Bind(this, SaveButton, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Save(); } });
		AddTo(Footer, NewWidget<USizeBox>(nullptr), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddTo(Footer, Cancel, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Footer, SaveButton, HAlign_Right, VAlign_Center);
		AddTo(ContentBox, Footer, HAlign_Fill, VAlign_Top, FMargin(0.f, 18.f, 0.f, 0.f));
	}
	ApplyMode();
}

void UVornicNewPortalDesktopEditModelModal::BuildCatalogSection()
{
	using FStyle = FVornicNewPortalStyle;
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

void UVornicNewPortalDesktopEditModelModal::ApplyMode()
{
	const bool bCatalog = Mode != 0;
	const bool bAdding = Item.Guid.IsEmpty();
	SetTitle(bCatalog ? (bAdding ? VornicNewPortalLoc(TEXT("NewCatalog"), TEXT("New Catalog")) : VornicNewPortalLoc(TEXT("EditCatalog"), TEXT("Edit Catalog")))
					  : (bAdding ? VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model")) : VornicNewPortalLoc(TEXT("EditModel"), TEXT("Edit Model"))));
	if (SaveLabel)
	{
		SaveLabel->SetText(FText::FromString(!bCatalog && bAdding ? VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model")) : VornicNewPortalLoc(TEXT("Save"), TEXT("Save"))));
	}
	if (NameInput)
	{
		NameInput->SetHintText(FText::FromString(bCatalog ? VornicNewPortalLoc(TEXT("CatalogName"), TEXT("Catalog name"))
														  : VornicNewPortalLoc(TEXT("ModelName"), TEXT("Model name"))));
	}
	if (UploadSection)
	{
		UploadSection->SetVisibility(!bCatalog && bAdding ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopEditModelModal::RebuildTagChips()
{
	if (!TagChipsBox)
	{
		return;
	}
	TagChipsBox->ClearChildren();
	for (const FString& Tag : Tags)
	{
		UBorder* Chip = NewRoundedBorder(FVornicNewPortalStyle::AccentA(0.08f), 8.f, FVornicNewPortalStyle::AccentA(0.22f), 1.f, FMargin(10.f, 5.f));
		if (Chip)
		{
			Chip->SetContent(NewText(TEXT("#") + Tag, 10.f, FVornicNewPortalStyle::Text3(), TEXT("Bold")));
			TagChipsBox->AddChildToWrapBox(Chip);
		}
	}
	TagChipsBox->SetVisibility(Tags.Num() > 0 ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopEditModelModal::HandleTagsInputChanged(const FText& Text)
{
	if (bSuppressTagParsing || !TagsInput)
	{
		return;
	}
	const int32 Before = Tags.Num();
	HandleTagsTextChanged(Text.ToString());
	if (TagsInputText != Text.ToString())
	{
		bSuppressTagParsing = true;
		TagsInput->SetText(FText::FromString(TagsInputText));
		bSuppressTagParsing = false;
	}
	if (Tags.Num() != Before)
	{
		RebuildTagChips();
	}
}

void UVornicNewPortalDesktopEditModelModal::HandleNameTextChanged(const FText& Text)
{
	if (!Text.ToString().TrimStartAndEnd().IsEmpty() && NameError)
	{
		NameErrorText.Reset();
		NameError->SetVisibility(ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopEditModelModal::RequestPicture()
{
	OnEditEvent.Broadcast(TEXT("Create.UploadImage"), Item.Guid);
}

void UVornicNewPortalDesktopEditModelModal::Save()
{
	const FString Name = NameInput ? NameInput->GetText().ToString().TrimStartAndEnd() : FString();
	if (Name.IsEmpty())
	{
		NameErrorText = Mode != 0 ? VornicNewPortalLoc(TEXT("EnterACatalogName"), TEXT("Enter a catalog name."))
								  : VornicNewPortalLoc(TEXT("EnterAModelName"), TEXT("Enter a model name."));
		if (NameError)
		{
			NameError->SetText(FText::FromString(NameErrorText));
			NameError->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
		}
		return;
	}
	FVornicNewPortalModelEditResult Result;
	Result.Guid = Item.Guid;
	Result.Name = Name;
	Result.Publisher = PublisherInput ? PublisherInput->GetText().ToString().TrimStartAndEnd() : FString();
	Result.Description = DescriptionInput ? DescriptionInput->GetText().ToString() : FString();
	Result.Tags = TagsForSave(Tags, TagsInput ? TagsInput->GetText().ToString() : TagsInputText);
	Result.CatalogGuids = TickedCatalogs;
	Result.bNewCatalog = Mode == 2;
	Result.bUploadToCloud = Mode == 0 && Item.Guid.IsEmpty() && UploadToggle && UploadToggle->IsChecked();
	Result.bInMainLibrary = bFlag || TickedCatalogs.Num() == 0;
	OnResult.Broadcast(Result);
	Close();
}

void UVornicNewPortalDesktopEditModelModal::OpenInternal()
{
	bCatalogPickerExpanded = false;
	TickedCatalogs.Reset();
	ExcludedCatalogs.Reset();
	OpenDialog();
	NameErrorText.Reset();
	if (NameError)
	{
		NameError->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (NameInput)
	{
		NameInput->SetText(FText::FromString(Item.Name));
	}
	if (PublisherInput)
	{
		PublisherInput->SetText(FText::FromString(Item.Author));
	}
	Tags.Reset();
	for (const FString& Tag : Item.Tags)
	{
		const FString Trimmed = Tag.TrimStartAndEnd();
		if (!Trimmed.IsEmpty() && !Tags.ContainsByPredicate([&Trimmed](const FString& Known) { return Known.Equals(Trimmed, ESearchCase::IgnoreCase); }))
		{
			Tags.Add(Trimmed);
		}
	}
	TagsInputText.Reset();
	if (TagsInput)
	{
		bSuppressTagParsing = true;
		TagsInput->SetText(FText::GetEmpty());
		bSuppressTagParsing = false;
	}
	RebuildTagChips();
	if (UploadToggle)
	{
		UploadToggle->SetChecked(false, false);
	}
	if (DescriptionInput)
	{
		DescriptionInput->SetText(FText::FromString(Item.Description));
	}
	SetPreviewImage(Item.Thumbnail);
	ApplyMode();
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
