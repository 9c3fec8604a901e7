/*
 * Shows one form for adding or editing a model or a catalog, and reports the outcome through
 * OnModelEdited. OpenInternal copies Item into the inputs, resets what the last use left behind
 * and shows the dialog; ApplyMode adapts texts, icon and sections to Mode. Tags and catalog ticks
 * live in arrays, and their widgets are rebuilt from those arrays after a change rather than
 * edited in place. Save checks the name, gathers inputs and arrays into one result, broadcasts it
 * and closes. Widgets may be null, for example when catalogs are switched off, so most uses test
 * them first.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"

namespace VornicNewPortalEditModelModal
{
	using FStyle = FVornicNewPortalStyle;
	// About 1.778, the width to height ratio that preview pictures are cropped to.
	constexpr float SixteenByNine = 16.f / 9.f;

	// The single gate for adding a tag. It trims, drops blanks and ignores case when looking for
	// duplicates, so the first spelling wins: with "Safety" in the list, " safety " adds nothing.
	void AddTag(TArray<FString>& Tags, const FString& Part)
	{
		const FString Tag = Part.TrimStartAndEnd();
		if (!Tag.IsEmpty() && !Tags.ContainsByPredicate([&Tag](const FString& Known) { return Known.Equals(Tag, ESearchCase::IgnoreCase); }))
		{
			Tags.Add(Tag);
		}
	}

	// Guids are compared without regard to case, so the same id in upper and lower case counts as
	// one catalog.
	bool ContainsGuid(const TArray<FString>& Guids, const FString& Guid)
	{
		return Guids.ContainsByPredicate([&Guid](const FString& Known) { return Known.Equals(Guid, ESearchCase::IgnoreCase); });
	}
}

using namespace VornicNewPortalEditModelModal;

// Title used while the header is being built; ApplyMode replaces it with the one for the current
// mode.
FString UVornicNewPortalDesktopEditModelModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model"));
}

// Tags ---------------------------------------------------------------------------------------------

bool UVornicNewPortalDesktopEditModelModal::ParseTagText(const FString& Text, TArray<FString>& InOutTags, FString& OutRemainder)
{
	// Without a comma the text is still being typed, so it is handed back whole and the tag list
	// is left alone.
	OutRemainder = Text;
	if (!Text.Contains(TEXT(",")))
	{
		return false;
	}
	TArray<FString> Parts;
	// Empty pieces are culled, so "a,,b" yields two parts and not three.
	Text.ParseIntoArray(Parts, TEXT(","), true);
	OutRemainder.Reset();
	// Only text after the last comma is unfinished. "red, blue, gr" commits red and blue and keeps
	// " gr" for further typing, while "red," commits red and leaves nothing over.
	if (!Text.EndsWith(TEXT(",")) && Parts.Num() > 0)
	{
		OutRemainder = Parts.Pop();
	}
	for (const FString& Part : Parts)
	{
		AddTag(InOutTags, Part);
	}
	return true;
}

// Builds the final tag list without touching the committed one. Text still in the input counts as
// well, so a tag typed without a closing comma is not lost: committed "Safety" with pending
// "safety, forklift" gives Safety and forklift.
TArray<FString> UVornicNewPortalDesktopEditModelModal::TagsForSave(const TArray<FString>& Committed, const FString& PendingText)
{
	TArray<FString> Result = Committed;
	TArray<FString> Parts;
	PendingText.ParseIntoArray(Parts, TEXT(","), true);
	for (const FString& Part : Parts)
	{
		AddTag(Result, Part);
	}
	return Result;
}

// Runs on each edit of the tag input. Once a comma appears, finished tags move into Tags and the
// input keeps just the unfinished rest, so pasting a whole list works the same way as typing it.
void UVornicNewPortalDesktopEditModelModal::HandleTagsTextChanged(const FText& Text)
{
	if (bSuppressTagParsing || !TagsInput)
	{
		return;
	}
	FString Remainder;
	if (!ParseTagText(Text.ToString(), Tags, Remainder))
	{
		return;
	}
	// SetText can raise the text-changed event again. The flag makes that nested call return at
	// once, so the remainder is not parsed in the middle of this update.
	bSuppressTagParsing = true;
	TagsInput->SetText(FText::FromString(Remainder));
	bSuppressTagParsing = false;
	RebuildTagChips();
}

// Works by tag text rather than position, since positions shift whenever a tag is removed.
void UVornicNewPortalDesktopEditModelModal::RemoveTag(const FString& Tag)
{
	Tags.RemoveAll([&Tag](const FString& Known) { return Known.Equals(Tag, ESearchCase::IgnoreCase); });
	RebuildTagChips();
}

// Recreates the chip row from Tags, which is the real list; the chips are just its picture. Call
// it after any change to Tags, or the row shows stale entries.
void UVornicNewPortalDesktopEditModelModal::RebuildTagChips()
{
	if (!TagChipsBox)
	{
		return;
	}
	TagChipsBox->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalDesktopEditModelModal> WeakThis(this);
	for (int32 Index = 0; Index < Tags.Num(); ++Index)
	{
		// A copy is captured by the remove button's lambda below. An index would go stale: with
		// tags A, B and C, removing A moves B to position 0.
		const FString Tag = Tags[Index];
		UBorder* Chip = NewPaddedRoundedBorder(FStyle::AccentA(0.10f), 8.f, FStyle::AccentA(0.30f), 1.f, FMargin(10.f, 4.f, 4.f, 4.f));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		UVornicNewPortalIconButton* Remove =
			CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), FName(*FString::Printf(TEXT("EditTagRemove%d"), Index)));
		if (!Chip || !Row || !Remove)
		{
			// A chip that can't be created is skipped; its tag stays in Tags and is still saved.
			continue;
		}
		Chip->SetContent(Row);
		AddTo(Row, NewText(Tag, 11.f, FStyle::Accent(), TEXT("Bold")), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 4.f, 0.f));
		Remove->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 18.f, 10.f, VornicNewPortalLoc(TEXT("RemoveTag"), TEXT("Remove tag")));
		Remove->SetGlyphTint(FStyle::Accent(), true);
		Remove->OnClicked.AddLambda([WeakThis, Tag]() {
			if (WeakThis.IsValid())
			{
				WeakThis->RemoveTag(Tag);
			}
		});
		AddTo(Row, Remove, HAlign_Left, VAlign_Center);
		TagChipsBox->AddChildToWrapBox(Chip);
	}
	// Collapsing the empty box also removes its 8 unit top margin from the form.
	TagChipsBox->SetVisibility(Tags.Num() > 0 ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
}

// Layout -------------------------------------------------------------------------------------------

void UVornicNewPortalDesktopEditModelModal::BuildHeader(UVerticalBox* Column)
{
	FTileHeaderLook Look;
	Look.Glyph = TEXT("box");
	Look.TileSize = 42.f;
	Look.TileRadius = 12.f;
	Look.TileFill = FStyle::AccentA(0.12f);
	Look.TileOutline = FStyle::AccentA(0.30f);
	Look.GlyphSize = 19.f;
	Look.Padding = FMargin(20.f, 16.f, 20.f, 16.f);
	Look.TileGap = 13.f;
	Look.CloseSize = 32.f;
	// HeaderIcon is filled in through the out parameter, and ApplyMode later switches it between
	// the box and folder glyphs.
	UVerticalBox* Titles = AddTileHeader(Column, Look, HeaderIcon);
	// Starts empty because the wording depends on the mode; ApplyMode supplies it.
	SubtitleText = NewText(FString(), 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("EditSubtitle"));
	AddTo(Titles, SubtitleText, HAlign_Fill, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
}

// Sections are added in the order they appear from top to bottom, so moving a call moves its
// section. ApplyMode and RebuildCatalogRows come last because they write to widgets created by the
// calls above.
void UVornicNewPortalDesktopEditModelModal::BuildContent()
{
	BuildDropzone();
	if (UHorizontalBox* Names = NewWidget<UHorizontalBox>())
	{
		// Name and publisher share the row equally through a fill of 1 each, with 7 units of
		// padding on both inner sides making a 14 unit gap. Only the name field asks for an error
		// line.
		NameInput = AddLabelledInput(Names, TEXT("EditNameInput"), VornicNewPortalLoc(TEXT("Name"), TEXT("Name")),
			VornicNewPortalLoc(TEXT("ModelName"), TEXT("Model name")), true, HAlign_Fill, FMargin(0.f, 0.f, 7.f, 0.f), 1.f);
		PublisherInput = AddLabelledInput(Names, TEXT("EditPublisherInput"), VornicNewPortalLoc(TEXT("Publisher"), TEXT("Publisher")),
			VornicNewPortalLoc(TEXT("Publisher"), TEXT("Publisher")), false, HAlign_Fill, FMargin(7.f, 0.f, 0.f, 0.f), 1.f);
		AddTo(ContentBox, Names, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
	}
	if (NameInput)
	{
		NameInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopEditModelModal::HandleNameTextChanged);
	}
	if (UVerticalBox* TagsColumn = NewWidget<UVerticalBox>())
	{
		TagsInput = AddLabelledInput(TagsColumn, TEXT("EditTagsInput"), VornicNewPortalLoc(TEXT("Tags"), TEXT("Tags")),
			VornicNewPortalLoc(TEXT("EgTrainingWarehouseSafety"), TEXT("e.g. training, warehouse, safety")), false, HAlign_Fill, FMargin(0.f), 0.f);
		AddTo(ContentBox, TagsColumn, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
	}
	if (TagsInput)
	{
		TagsInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopEditModelModal::HandleTagsTextChanged);
	}
	TagChipsBox = NewWidget<UWrapBox>(TEXT("EditTagChips"));
	if (TagChipsBox)
	{
		TagChipsBox->SetInnerSlotPadding(FVector2D(6.f, 6.f));
		TagChipsBox->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(ContentBox, TagChipsBox, HAlign_Fill, VAlign_Top, FMargin(0.f, 8.f, 0.f, 0.f));
	}
	BuildDescription();
	// With catalogs off, the picker's widgets are never made and stay null; the methods that
	// update them check for that.
	if (FStyle::CatalogsEnabled())
	{
		BuildCatalogSection();
	}
	BuildUpload();
	BuildFooter();
	ApplyMode();
	RebuildCatalogRows();
}

// Stacks the preview picture and a caption inside one large button, so the whole area can be
// clicked to choose an image. The zone is added to the form at the very end, after its parts are
// assembled.
void UVornicNewPortalDesktopEditModelModal::BuildDropzone()
{
	DropzoneSize = NewWidget<USizeBox>(TEXT("EditDropzoneSize"));
	UButton* Zone = NewWidget<UButton>(TEXT("EditDropzone"));
	UOverlay* Layers = NewWidget<UOverlay>();
	DropzonePreview = NewWidget<UImage>(TEXT("EditDropzonePreview"));
	UBorder* Caption = NewPaddedRoundedBorder(FLinearColor(0.f, 0.f, 0.f, 0.55f), 12.f, FLinearColor::Transparent, 0.f, FMargin(22.f, 16.f, 22.f, 16.f),
		TEXT("EditDropzoneContent"));
	UVerticalBox* CaptionColumn = NewWidget<UVerticalBox>();
	USizeBox* TileBox = NewWidget<USizeBox>();
	UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.14f), 13.f, FLinearColor::Transparent, 0.f);
	if (!DropzoneSize || !Zone || !Layers || !DropzonePreview || !Caption || !CaptionColumn || !TileBox || !Tile)
	{
		return;
	}
	// A starting height only. NativeTick replaces it with a 16:9 height as soon as the zone has a
	// real width.
	DropzoneSize->SetHeightOverride(210.f);
	DropzoneSize->SetContent(Zone);
	Zone->SetStyle(FStyle::ButtonStyle(FStyle::AccentA(0.05f), FStyle::AccentA(0.09f), FStyle::AccentA(0.12f), 14.f, FStyle::AccentA(0.4f),
		FStyle::AccentA(0.6f), 1.5f));
	Zone->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopEditModelModal::HandleDropzoneClicked);
	AddTo(Zone, Layers, HAlign_Fill, VAlign_Fill);
	// Hidden until SetPreviewImage has a texture to show.
	DropzonePreview->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Layers, DropzonePreview, HAlign_Fill, VAlign_Fill);
	Caption->SetContent(CaptionColumn);
	TileBox->SetWidthOverride(46.f);
	TileBox->SetHeightOverride(46.f);
	TileBox->SetContent(Tile);
	Tile->SetHorizontalAlignment(HAlign_Center);
	Tile->SetVerticalAlignment(VAlign_Center);
	Tile->SetContent(NewIcon(TEXT("upload"), 21.f, FStyle::Accent()));
	AddTo(CaptionColumn, TileBox, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	DropzoneCaption = NewText(VornicNewPortalLoc(TEXT("UploadPreviewImage"), TEXT("Upload Preview image")), 12.f, FStyle::Text2(), TEXT("Bold"),
		TEXT("EditDropzoneCaption"));
	AddTo(CaptionColumn, DropzoneCaption, HAlign_Center, VAlign_Top);
	AddTo(CaptionColumn,
		NewText(VornicNewPortalLoc(TEXT("ClickToBrowsePNGJPGMax3MB16x9"), TEXT("Click to browse \u00B7 PNG, JPG \u00B7 max 3 MB \u00B7 640\u00D7360 (16:9)")), 10.f,
			FStyle::Text4(), TEXT("Regular")),
		HAlign_Center, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
	// The caption panel is kept out of hit testing, so it does not get between the pointer and the
	// button beneath it.
	Caption->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	DropzoneContent = Caption;
	AddTo(Layers, Caption, HAlign_Center, VAlign_Center);
	AddTo(ContentBox, DropzoneSize, HAlign_Fill, VAlign_Top);
}

// Builds a column of label, optional error line and framed input, and returns the input. With
// bWithError the new error line and frame are stored in NameError and NameFrame. There is one such
// pair, so a second field passing true would take the error display away from the name field.
UEditableTextBox* UVornicNewPortalDesktopEditModelModal::AddLabelledInput(UPanelWidget* Parent, const TCHAR* Name, const FString& Label, const FString& Hint,
	bool bWithError, EHorizontalAlignment HAlign, const FMargin& Padding, float Fill)
{
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UBorder* Frame = NewPaddedRoundedBorder(FStyle::Surface3(), 11.f, FStyle::Border(0.08f), 1.f, FMargin(13.f, 12.f, 13.f, 12.f));
	UEditableTextBox* Input = NewWidget<UEditableTextBox>(Name);
	if (!Column || !Frame || !Input)
	{
		return Input;
	}
	Input->SetHintText(FText::FromString(Hint));
	// The frame draws the field; the box itself is the portal's borderless field look.
	Input->SetWidgetStyle(FStyle::FieldStyle(13.f, FStyle::Text(), FStyle::Text()));
	Frame->SetContent(Input);
	AddTo(Column, NewText(Label.ToUpper(), 10.f, FStyle::Text7(), TEXT("Black")), HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 7.f));
	if (bWithError)
	{
		NameError = NewText(FString(), 10.f, FStyle::Red(), TEXT("Regular"), TEXT("EditNameError"));
		if (NameError)
		{
			NameError->SetAutoWrapText(true);
			// Collapsed rather than hidden, so the form reserves no gap for a message that isn't
			// there.
			NameError->SetVisibility(ESlateVisibility::Collapsed);
			AddTo(Column, NameError, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 6.f));
		}
		NameFrame = Frame;
	}
	AddTo(Column, Frame, HAlign_Fill, VAlign_Top);
	// Bottom alignment keeps neighbouring fields level. When the error line makes the name column
	// taller, the publisher's box stays in line with the name's box instead of riding up.
	AddTo(Parent, Column, HAlign, VAlign_Bottom, Padding, Fill);
	return Input;
}

void UVornicNewPortalDesktopEditModelModal::BuildDescription()
{
	UVerticalBox* Section = NewWidget<UVerticalBox>();
	USizeBox* MinHeight = NewWidget<USizeBox>();
	UBorder* Frame = NewPaddedRoundedBorder(FStyle::Surface3(), 11.f, FStyle::Border(0.08f), 1.f, FMargin(13.f, 11.f, 13.f, 11.f));
	DescriptionInput = NewWidget<UMultiLineEditableTextBox>(TEXT("EditDescriptionInput"));
	if (!Section || !MinHeight || !Frame || !DescriptionInput)
	{
		return;
	}
	DescriptionInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("AddAShortDescription"), TEXT("Add a short description\u2026"))));
	const FEditableTextBoxStyle Look = FStyle::FieldStyle(12.f, FStyle::Text(), FStyle::Text());
	DescriptionInput->SetWidgetStyle(Look);
	// The multi-line box takes its text style separately from its widget style, so both are set
	// from the same look.
	DescriptionInput->SetTextStyle(Look.TextStyle);
	Frame->SetContent(DescriptionInput);
	// A minimum, not a fixed height: the box starts at 84 units and can grow with the text.
	MinHeight->SetMinDesiredHeight(84.f);
	MinHeight->SetContent(Frame);
	AddTo(Section, NewText(VornicNewPortalLoc(TEXT("DescriptionHeader"), TEXT("DESCRIPTION")), 10.f, FStyle::Text7(), TEXT("Black")), HAlign_Left, VAlign_Top,
		FMargin(0.f, 0.f, 0.f, 7.f));
	AddTo(Section, MinHeight, HAlign_Fill, VAlign_Top);
	AddTo(ContentBox, Section, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
}

// Adds the cloud upload row. The section is built whatever the mode; ApplyMode decides whether it
// is visible, and Save reads its toggle.
void UVornicNewPortalDesktopEditModelModal::BuildUpload()
{
	UBorder* Upload = NewPaddedRoundedBorder(FStyle::Surface(), 12.f, FStyle::Border(0.08f), 1.f, FMargin(14.f, 12.f, 14.f, 12.f), TEXT("EditUploadSection"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	USizeBox* TileBox = NewWidget<USizeBox>();
	UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.12f), 11.f, FStyle::AccentA(0.30f), 1.f);
	UVerticalBox* Texts = NewWidget<UVerticalBox>();
	if (!Upload || !Row || !TileBox || !Tile || !Texts)
	{
		return;
	}
	Upload->SetContent(Row);
	TileBox->SetWidthOverride(40.f);
	TileBox->SetHeightOverride(40.f);
	TileBox->SetContent(Tile);
	Tile->SetHorizontalAlignment(HAlign_Center);
	Tile->SetVerticalAlignment(VAlign_Center);
	Tile->SetContent(NewIcon(TEXT("cloud-download"), 17.f, FStyle::Accent()));
	AddTo(Row, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	AddTo(Texts, NewText(VornicNewPortalLoc(TEXT("UploadToCloud"), TEXT("Upload to cloud")), 12.f, FStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top);
	AddTo(Texts,
		NewText(VornicNewPortalLoc(TEXT("StoreThisModelInYourVornicCloudAccount"), TEXT("Store this model in your Vornic cloud account")), 10.f, FStyle::Text6()),
		HAlign_Left, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
	AddTo(Row, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	UploadToggle = NewWidget<UVornicNewPortalToggle>(TEXT("EditUploadToggle"));
	AddTo(Row, UploadToggle, HAlign_Right, VAlign_Center);
	UploadSection = Upload;
	AddTo(ContentBox, Upload, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
}

// Fills FooterBox rather than ContentBox, so Cancel and Save stay in view while the form scrolls.
void UVornicNewPortalDesktopEditModelModal::BuildFooter()
{
	UBorder* Footer = NewWidget<UBorder>(TEXT("EditFooter"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	UVornicNewPortalTextButton* Cancel = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("EditCancel"));
	SaveButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("EditSave"));
	if (!Footer || !Row || !Cancel || !SaveButton)
	{
		return;
	}
	Footer->SetBrush(FStyle::Empty());
	Footer->SetPadding(FMargin(20.f, 14.f, 20.f, 16.f));
	Footer->SetContent(Row);
	// An empty spacer with a fill of 1 takes the spare width and pushes both buttons to the right.
	AddTo(Row, NewSpacer(0.f, 0.f), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	Cancel->Configure(VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 0.f, 12,
		FMargin(20.f, 12.f, 20.f, 12.f), 0.f, HAlign_Center, NAME_None);
	SaveButton->bGlow = false;
	SaveButton->Configure(VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model")), EVornicNewPortalTextButtonVariant::Primary, NAME_None, 0.f, 13,
		FMargin(26.f, 12.f, 26.f, 12.f), 0.f, HAlign_Center, NAME_None);
	// Both button lambdas share this weak pointer and do nothing once the dialog is gone.
	TWeakObjectPtr<UVornicNewPortalDesktopEditModelModal> WeakThis(this);
	Cancel->OnClicked.AddLambda([WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Close(); } });
	SaveButton->OnClicked.AddLambda([WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Save(); } });
	AddTo(Row, Cancel, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	AddTo(Row, SaveButton, HAlign_Right, VAlign_Center);
	AddTo(FooterBox, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	AddTo(FooterBox, Footer, HAlign_Fill, VAlign_Top);
}

// Modes, picture and name --------------------------------------------------------------------------

void UVornicNewPortalDesktopEditModelModal::ApplyMode()
{
	// Three pairs of localization key and English text, for the title, the subtitle and the save
	// button.
	struct FModeTexts
	{
		const TCHAR* TitleKey;
		const TCHAR* Title;
		const TCHAR* SubtitleKey;
		const TCHAR* Subtitle;
		const TCHAR* SaveKey;
		const TCHAR* Save;
	};
	// Rows are picked by the numeric value of Mode, so their order has to follow the enum. A new
	// mode needs a row here and a wider clamp below.
	static const FModeTexts Texts[] = {
		{TEXT("AddAModel"), TEXT("Add Model"), TEXT("UploadA3DModelToYourLibrary"), TEXT("Upload a 3D model to your library"), TEXT("AddAModel"), TEXT("Add Model")},
		{TEXT("EditModel"), TEXT("Edit Model"), TEXT("UpdateThisModelSDetails"), TEXT("Update this model's details"), TEXT("Save"), TEXT("Save")},
		{TEXT("AddCatalog"), TEXT("Add Catalog"), TEXT("CreateACatalogToOrganizeYourModels"), TEXT("Create a catalog to organize your models"), TEXT("AddCatalog"),
			TEXT("Add Catalog")},
		{TEXT("EditCatalog"), TEXT("Edit Catalog"), TEXT("UpdateThisCatalogSDetails"), TEXT("Update this catalog's details"), TEXT("Save"), TEXT("Save")},
	};
	// The clamp keeps the index within the four rows even if Mode holds an unexpected value.
	const FModeTexts& Shown = Texts[FMath::Clamp(int32(Mode), 0, 3)];
	const bool bCatalog = IsCatalogMode();
	SetTitle(VornicNewPortalLoc(Shown.TitleKey, Shown.Title));
	if (SubtitleText)
	{
		SubtitleText->SetText(FText::FromString(VornicNewPortalLoc(Shown.SubtitleKey, Shown.Subtitle)));
	}
	if (SaveButton)
	{
		SaveButton->SetLabel(VornicNewPortalLoc(Shown.SaveKey, Shown.Save));
	}
	if (HeaderIcon)
	{
		HeaderIcon->SetIcon(bCatalog ? FName(TEXT("folder")) : FName(TEXT("box")));
	}
	if (NameInput)
	{
		NameInput->SetHintText(FText::FromString(bCatalog ? VornicNewPortalLoc(TEXT("CatalogName"), TEXT("Catalog name"))
														  : VornicNewPortalLoc(TEXT("ModelName"), TEXT("Model name"))));
	}
	if (DropzoneCaption)
	{
		DropzoneCaption->SetText(FText::FromString(bCatalog ? VornicNewPortalLoc(TEXT("UploadCatalogCover"), TEXT("Upload Catalog cover"))
															: VornicNewPortalLoc(TEXT("UploadPreviewImage"), TEXT("Upload Preview image"))));
	}
	if (CatalogSubText)
	{
		CatalogSubText->SetText(FText::FromString(bCatalog ? VornicNewPortalLoc(TEXT("NestThisInsideAnotherCatalog"), TEXT("Nest this inside another catalog"))
														   : VornicNewPortalLoc(TEXT("OrganizeThisModelIntoCatalogs"), TEXT("Organize this model into catalogs"))));
	}
	if (UploadSection)
	{
		// Uploading is offered just when adding a model. Save tests the same mode, so a toggle
		// that is hidden can't influence the result.
		UploadSection->SetVisibility(Mode == EVornicNewPortalEditModalMode::AddModel ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

FBox2D UVornicNewPortalDesktopEditModelModal::CropTo16By9(float Width, float Height)
{
	// A height of zero would divide by zero, so such a picture is treated as square.
	const float Aspect = Height > 0.f ? Width / Height : 1.f;
	if (Aspect > SixteenByNine)
	{
		const float Span = SixteenByNine / Aspect;
		return FBox2D(FVector2D((1.f - Span) * 0.5f, 0.f), FVector2D((1.f + Span) * 0.5f, 1.f));
	}
	if (Aspect < SixteenByNine)
	{
		const float Span = Aspect / SixteenByNine;
		return FBox2D(FVector2D(0.f, (1.f - Span) * 0.5f), FVector2D(1.f, (1.f + Span) * 0.5f));
	}
	return FBox2D(FVector2D(0.f, 0.f), FVector2D(1.f, 1.f));
}

// Shows the given picture, or the default one for a model or catalog when it is null.
// PreviewTexture records the argument itself, so it stays null while a default is on display. The
// default depends on the mode, so Mode must be set first.
void UVornicNewPortalDesktopEditModelModal::SetPreviewImage(UTexture2D* Texture)
{
	PreviewTexture = Texture;
	UTexture2D* Shown = Texture ? Texture : (IsCatalogMode() ? DefaultCatalogThumbTex : DefaultModelThumbTex);
	if (DropzonePreview)
	{
		if (!Shown)
		{
			DropzonePreview->SetVisibility(ESlateVisibility::Collapsed);
		}
		else
		{
			FSlateBrush Brush = FStyle::RoundedImage(Shown, FVector4(13.f, 13.f, 13.f, 13.f));
			// Cropping through the UV region fills the 16:9 zone without stretching the picture.
			Brush.SetUVRegion(CropTo16By9(float(Shown->GetSizeX()), float(Shown->GetSizeY())));
			DropzonePreview->SetBrush(Brush);
			// Visible but ignored by hit testing, so clicks go to the drop zone button.
			DropzonePreview->SetVisibility(ESlateVisibility::HitTestInvisible);
		}
	}
	if (DropzoneContent)
	{
		DropzoneContent->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	}
}

void UVornicNewPortalDesktopEditModelModal::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// The drop zone keeps 16:9 at whatever width the card gives it.
	if (DropzoneSize)
	{
		const float Width = float(DropzoneSize->GetCachedGeometry().GetLocalSize().X);
		// Before the first layout pass the cached width is zero, and a height taken from it would
		// flatten the zone.
		if (Width > 1.f)
		{
			// A width of 640 gives a height of 360.
			const float Target = Width * 9.f / 16.f;
			// Changes of half a unit or less are ignored, so rounding noise doesn't trigger a new
			// layout every frame.
			if (FMath::Abs(DropzoneSize->HeightOverride - Target) > 0.5f)
			{
				DropzoneSize->SetHeightOverride(Target);
			}
		}
	}
}

// Shows the message and draws the name frame with a thicker red outline. ClearNameError undoes
// both.
void UVornicNewPortalDesktopEditModelModal::SetNameError(const FString& Message)
{
	if (NameError)
	{
		NameError->SetText(FText::FromString(Message));
		NameError->SetVisibility(ESlateVisibility::Visible);
	}
	if (NameFrame)
	{
		NameFrame->SetBrush(FStyle::RoundedBox(FStyle::Surface3(), 11.f, FStyle::Red(), 1.5f));
	}
}

void UVornicNewPortalDesktopEditModelModal::ClearNameError()
{
	if (NameError)
	{
		NameError->SetText(FText::GetEmpty());
		NameError->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (NameFrame)
	{
		// Repeats the fill, radius and border that AddLabelledInput gave the frame; change them
		// together, or a cleared field will look different from an untouched one.
		NameFrame->SetBrush(FStyle::RoundedBox(FStyle::Surface3(), 11.f, FStyle::Border(0.08f), 1.f));
	}
}

// The visibility of the error line is what decides whether an error exists, so a collapsed line
// yields an empty string.
FString UVornicNewPortalDesktopEditModelModal::GetNameError() const
{
	return NameError && NameError->GetVisibility() != ESlateVisibility::Collapsed ? NameError->GetText().ToString() : FString();
}

// Takes the error away as soon as the name has real content. Typing just spaces leaves it up,
// which matches Save, where a blank name is refused.
void UVornicNewPortalDesktopEditModelModal::HandleNameTextChanged(const FText& Text)
{
	if (NameError && NameError->GetVisibility() != ESlateVisibility::Collapsed && !Text.ToString().TrimStartAndEnd().IsEmpty())
	{
		ClearNameError();
	}
}

// Choosing the file is left to whoever listens to the event; a picture is put on display through
// SetPreviewImage.
void UVornicNewPortalDesktopEditModelModal::HandleDropzoneClicked()
{
	OnPortalEvent.Broadcast(TEXT("Create.UploadImage"), Item.Guid);
}

// Validates the name, then hands over a complete result. A blank name shows an error, moves the
// focus to the field and returns with the dialog still open and nothing broadcast.
void UVornicNewPortalDesktopEditModelModal::Save()
{
	const FString Name = NameInput ? NameInput->GetText().ToString().TrimStartAndEnd() : FString();
	if (Name.IsEmpty())
	{
		SetNameError(IsCatalogMode() ? VornicNewPortalLoc(TEXT("EnterACatalogName"), TEXT("Enter a catalog name."))
									 : VornicNewPortalLoc(TEXT("EnterAModelName"), TEXT("Enter a model name.")));
		if (NameInput)
		{
			NameInput->SetKeyboardFocus();
		}
		return;
	}
	ClearNameError();
	FVornicNewPortalModelEditResult Result;
	// The guid is filled just for the edit modes; an empty one tells the receiver that this is a
	// new entry.
	Result.Guid = IsEditMode() ? Item.Guid : FString();
	Result.Name = Name;
	Result.Publisher = PublisherInput ? PublisherInput->GetText().ToString().TrimStartAndEnd() : FString();
	// Unlike name and publisher, the description is passed on untrimmed, so its line breaks and
	// outer spaces survive.
	Result.Description = DescriptionInput ? DescriptionInput->GetText().ToString() : FString();
	// Includes text left in the tag input, so saving without a final comma keeps the last tag.
	Result.Tags = TagsForSave(Tags, TagsInput ? TagsInput->GetText().ToString() : FString());
	Result.CatalogGuids = SelectedCatalogGuids;
	Result.bIsCatalog = IsCatalogMode();
	Result.bUploadToCloud = Mode == EVornicNewPortalEditModalMode::AddModel && UploadToggle && UploadToggle->IsChecked();
	// An entry without any catalog is always shown in Main, so it can't end up listed nowhere. The
	// same rule is kept by the row toggles below.
	Result.bShowInMain = bShowInMain || SelectedCatalogGuids.Num() == 0;
	// The result goes out before Close, so listeners to the edit are called ahead of those on
	// OnClosed.
	OnModelEdited.Broadcast(Result);
	Close();
}

// Prepares the form for a new use and shows it. Item and Mode must be set beforehand, as the
// fields, default picture and texts are taken from them. Catalog ticks and exclusions made before
// the call are dropped, whereas bShowInMain keeps the value it had.
void UVornicNewPortalDesktopEditModelModal::OpenInternal()
{
	SelectedCatalogGuids.Reset();
	ExcludedCatalogGuids.Reset();
	bCatalogPickerExpanded = false;
	// Must come before the fields are filled: until the layout is built the inputs are null and
	// the writes below would be skipped.
	EnsureLayoutBuilt();
	ClearNameError();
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
		// Going through AddTag cleans the stored tags too, so blanks and repeats in Item.Tags
		// don't become chips.
		AddTag(Tags, Tag);
	}
	if (TagsInput)
	{
		// Suppressed so that emptying the input is not taken for user typing.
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
	RebuildCatalogRows();
	bCatalogPickerExpanded = false;
	if (CatalogPickerHost)
	{
		CatalogPickerHost->SetVisibility(ESlateVisibility::Collapsed);
	}
	// Shown last, when the fields already hold the new item's data.
	OpenDialog();
}

// Catalog picker -----------------------------------------------------------------------------------

void UVornicNewPortalDesktopEditModelModal::BuildCatalogSection()
{
	UBorder* Section = NewRoundedBorder(FStyle::Surface(), 12.f, FStyle::Border(0.08f), 1.f, TEXT("EditCatalogPicker"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UButton* Header = NewWidget<UButton>(TEXT("EditCatalogHeader"));
	UHorizontalBox* HeaderRow = NewWidget<UHorizontalBox>();
	if (!Section || !Column || !Header || !HeaderRow)
	{
		return;
	}
	Section->SetContent(Column);
	Header->SetStyle(FStyle::ButtonStyle(FLinearColor::Transparent, FStyle::Surface3(), FStyle::Surface3(), 12.f, FLinearColor::Transparent,
		FLinearColor::Transparent, 0.f));
	Header->AddChild(HeaderRow);
	// The slot exists only once the row has been added to the button, so this has to follow
	// AddChild.
	if (UButtonSlot* HeaderSlot = Cast<UButtonSlot>(HeaderRow->Slot))
	{
		HeaderSlot->SetPadding(FMargin(14.f, 13.f, 14.f, 13.f));
		HeaderSlot->SetHorizontalAlignment(HAlign_Fill);
		HeaderSlot->SetVerticalAlignment(VAlign_Center);
	}
	Header->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopEditModelModal::HandleCatalogHeaderClicked);
	USizeBox* TileBox = NewWidget<USizeBox>();
	UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.12f), 11.f, FStyle::AccentA(0.30f), 1.f);
	if (TileBox && Tile)
	{
		TileBox->SetWidthOverride(40.f);
		TileBox->SetHeightOverride(40.f);
		TileBox->AddChild(Tile);
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		Tile->SetContent(NewIcon(TEXT("folder-plus"), 17.f, FStyle::Accent()));
		AddTo(HeaderRow, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	}
	UVerticalBox* Titles = NewWidget<UVerticalBox>();
	AddTo(Titles, NewText(VornicNewPortalLoc(TEXT("AddToCatalogNP"), TEXT("Add to catalog")), 12.f, FStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top);
	CatalogSubText = NewText(FString(), 10.f, FStyle::Text6(), TEXT("Regular"), TEXT("EditCatalogSubText"));
	AddTo(Titles, CatalogSubText, HAlign_Left, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
	AddTo(HeaderRow, Titles, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(HeaderRow, NewIcon(TEXT("chevron-down"), 15.f, FStyle::Text5()), HAlign_Right, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top);

	UVerticalBox* Host = NewWidget<UVerticalBox>(TEXT("EditCatalogRowsHost"));
	USizeBox* Limit = NewWidget<USizeBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	CatalogRowsBox = NewWidget<UVerticalBox>(TEXT("EditCatalogRows"));
	if (Host && Limit && Scroll && CatalogRowsBox)
	{
		AddTo(Host, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
		// The list grows with its rows up to 198 units and scrolls beyond that, which keeps a long
		// catalog list from stretching the form.
		Limit->SetMaxDesiredHeight(198.f);
		Limit->AddChild(Scroll);
		AddTo(Scroll, CatalogRowsBox, HAlign_Fill, VAlign_Top, FMargin(7.f));
		AddTo(Host, Limit, HAlign_Fill, VAlign_Top);
		Host->SetVisibility(ESlateVisibility::Collapsed);
		// Stored only when the host and its parts were created; the code that expands or collapses
		// the list checks it for null.
		CatalogPickerHost = Host;
		AddTo(Column, Host, HAlign_Fill, VAlign_Top);
	}
	AddTo(ContentBox, Section, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 0.f));
}

void UVornicNewPortalDesktopEditModelModal::HandleCatalogHeaderClicked()
{
	// The flag is the state and the host's visibility follows it. OpenInternal resets both, so the
	// list starts closed on every opening.
	bCatalogPickerExpanded = !bCatalogPickerExpanded;
	if (CatalogPickerHost)
	{
		CatalogPickerHost->SetVisibility(bCatalogPickerExpanded ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

bool UVornicNewPortalDesktopEditModelModal::IsCatalogTicked(const FString& Guid) const
{
	return ContainsGuid(SelectedCatalogGuids, Guid);
}

void UVornicNewPortalDesktopEditModelModal::ToggleMainRow()
{
	// Main can be left only for at least one catalog.
	bShowInMain = !bShowInMain || SelectedCatalogGuids.Num() == 0;
	RebuildCatalogRows();
}

// Ticks or unticks one catalog and redraws the rows. Unticking ignores case, in line with
// IsCatalogTicked, so an entry that was found is also removed.
void UVornicNewPortalDesktopEditModelModal::ToggleCatalogRow(const FString& Guid)
{
	if (IsCatalogTicked(Guid))
	{
		SelectedCatalogGuids.RemoveAll([&Guid](const FString& Known) { return Known.Equals(Guid, ESearchCase::IgnoreCase); });
	}
	else
	{
		SelectedCatalogGuids.Add(Guid);
	}
	if (SelectedCatalogGuids.Num() == 0)
	{
		// Removing the last catalog puts the entry back in Main, even if the user had turned Main
		// off earlier.
		bShowInMain = true;
	}
	RebuildCatalogRows();
}

// Adds one row as two layers: a ghost button that takes the click and, above it, a body with tick,
// glyph and label. The tick is drawn for the state passed in and is not updated here; a click runs
// OnClick, and the toggle methods rebuild the rows.
void UVornicNewPortalDesktopEditModelModal::AddCatalogRow(const TCHAR* Name, const FString& Label, const FName& Glyph, const FLinearColor& Tint, bool bTicked,
	TFunction<void()> OnClick)
{
	UOverlay* Row = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Catcher = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
	UBorder* Body = NewPaddedRoundedBorder(FLinearColor::Transparent, 9.f, FLinearColor::Transparent, 0.f, FMargin(10.f, 9.f));
	UHorizontalBox* Line = NewWidget<UHorizontalBox>();
	if (!Row || !Catcher || !Body || !Line)
	{
		return;
	}
	// The whole row is the click target: a label-less ghost button under the row's look.
	Catcher->CornerRadiusOverride = 9.f;
	Catcher->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	// The callback is moved into the lambda, and the weak binding to this dialog stops it from
	// running after the dialog is destroyed.
	Catcher->OnClicked.AddWeakLambda(this, [OnClick = MoveTemp(OnClick)]() { if (OnClick) { OnClick(); } });
	AddTo(Row, Catcher, HAlign_Fill, VAlign_Fill);
	// The body lies over the button, so it has to let the pointer through, or the row would not
	// react to clicks.
	Body->SetVisibility(ESlateVisibility::HitTestInvisible);
	Body->SetContent(Line);
	AddTo(Row, Body, HAlign_Fill, VAlign_Fill);
	USizeBox* TickBox = NewWidget<USizeBox>();
	UBorder* Tick = bTicked ? NewRoundedBorder(FStyle::Accent(), 6.f, FLinearColor::Transparent, 0.f)
							: NewRoundedBorder(FLinearColor::Transparent, 6.f, FStyle::Border(0.16f), 1.6f);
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
	USizeBox* GlyphBox = NewWidget<USizeBox>();
	UBorder* GlyphTile = NewRoundedBorder(FStyle::AccentA(0.10f), 8.f, FLinearColor::Transparent, 0.f);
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
	// The label takes the remaining width and is cut with an ellipsis, so a long catalog name
	// doesn't widen the row.
	AddTo(Line, ClipWithEllipsis(NewText(Label, 12.f, FStyle::Text2(), TEXT("Bold"))), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(CatalogRowsBox, Row, HAlign_Fill, VAlign_Top);
}

// Redraws the picker from bShowInMain, SelectedCatalogGuids and CatalogItems. ListedCatalogs is
// refilled in step, holding the guids of the catalogs offered, in row order and without Main.
void UVornicNewPortalDesktopEditModelModal::RebuildCatalogRows()
{
	ListedCatalogs.Reset();
	if (!CatalogRowsBox)
	{
		return;
	}
	CatalogRowsBox->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalDesktopEditModelModal> WeakThis(this);
	AddCatalogRow(TEXT("EditCatalogMain"), VornicNewPortalLoc(TEXT("Main"), TEXT("Main")), TEXT("panel-top"), FStyle::BlueText(), bShowInMain,
		[WeakThis]() { if (WeakThis.IsValid()) { WeakThis->ToggleMainRow(); } });
	// A catalog is never offered inside itself.
	const bool bEditingCatalog = IsCatalogMode() && !Item.Guid.IsEmpty();
	for (const FVornicNewPortalItemData& Catalog : CatalogItems)
	{
		const FString Guid = Catalog.Guid;
		// Exclusions are skipped in either kind of mode; the catalog being edited is skipped as
		// well, by comparing its own guid.
		if (ContainsGuid(ExcludedCatalogGuids, Guid) || (bEditingCatalog && Item.Guid.Equals(Guid, ESearchCase::IgnoreCase)))
		{
			continue;
		}
		// Numbered by rows already listed, not by position in CatalogItems, so skipped catalogs
		// leave no gaps. With three catalogs and the second excluded, the rows are EditCatalogRow0
		// and EditCatalogRow1.
		AddCatalogRow(*FString::Printf(TEXT("EditCatalogRow%d"), ListedCatalogs.Num()), Catalog.Name, TEXT("folder"), FStyle::Accent(), IsCatalogTicked(Guid),
			[WeakThis, Guid]() { if (WeakThis.IsValid()) { WeakThis->ToggleCatalogRow(Guid); } });
		// Added after the row is made, because the count above serves as that row's number; adding
		// it earlier would start the names at 1.
		ListedCatalogs.Add(Guid);
	}
}
