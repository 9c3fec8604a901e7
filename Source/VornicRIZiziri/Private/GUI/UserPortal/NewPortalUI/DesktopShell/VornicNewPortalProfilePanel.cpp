/*
 * Shows and edits a user's profile: photo, display name, avatar and a glove for each hand. Setters
 * store their data first and then update whatever widgets exist, and BuildLayout applies the
 * stored data again at its end, so setters work before or after the build. Every user action
 * leaves as OnProfileEvent with an event name and a text value. The panel does not apply a choice
 * itself: a new selection, name or photo shows as accepted once the owner calls the matching
 * setter.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalProfilePanel.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Engine/Texture2D.h"
#include "UObject/UObjectGlobals.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

namespace VornicNewPortalProfilePanelImpl
{

	struct FSectionEntry
	{
		const TCHAR* Name;
		const TCHAR* Asset;
		const TCHAR* Glyph;
		float GlyphSize;
	};
	// The order matters: DefaultIconForSection picks rows by number, with 0 for the avatar, 1 for
	// the left hand and 2 for the right.
	const FSectionEntry Sections[] = {
		{TEXT("Avatar"), TEXT("/Game/VornicGUI/UserPortal/Textures/Char_thumb.Char_thumb"), TEXT("user"), 40.f},
		{TEXT("HandsLeft"), TEXT("/Game/VornicGUI/UserPortal/Textures/Left_thumb.Left_thumb"), TEXT("hand"), 24.f},
		{TEXT("HandsRight"), TEXT("/Game/VornicGUI/UserPortal/Textures/Right_thumb.Right_thumb"), TEXT("hand"), 24.f},
	};

	// Gives the letter shown when there is no photo, for example "guest" becomes "G". An empty
	// name gives an empty string.
	FString ProfileInitial(const FString& Name)
	{
		return Name.IsEmpty() ? FString() : Name.Left(1).ToUpper();
	}
}

// BuildLayout passes AccountName itself as Name, so the assignment can be a self-assignment, which
// FString handles.
void UVornicNewPortalProfilePanel::SetAccount(const FString& Name)
{
	AccountName = Name;
	if (PhotoInitialText)
	{
		PhotoInitialText->SetText(FText::FromString(VornicNewPortalProfilePanelImpl::ProfileInitial(Name)));
	}
	if (NameInput)
	{
		NameInput->SetText(FText::FromString(Name));
	}
}

// A null Photo is valid and brings the initial back.
void UVornicNewPortalProfilePanel::SetPhoto(UTexture2D* Photo)
{
	PhotoTexture = Photo;
	ApplyPhotoBrush();
}

// Shows either the photo or the initial, never both. It depends only on PhotoTexture, so it can be
// called again at any time, and it does nothing until PhotoImage exists.
void UVornicNewPortalProfilePanel::ApplyPhotoBrush()
{
	if (!PhotoImage)
	{
		return;
	}
	if (PhotoTexture)
	{
		// The radius of 42 is half of the 84 unit badge, so the picture is cut to the same circle
		// as the background.
		PhotoImage->SetBrush(FVornicNewPortalStyle::RoundedImage(PhotoTexture, FVector4(42.f, 42.f, 42.f, 42.f)));
		PhotoImage->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (PhotoInitialText)
		{
			PhotoInitialText->SetVisibility(ESlateVisibility::Collapsed);
		}
		return;
	}
	PhotoImage->SetVisibility(ESlateVisibility::Collapsed);
	if (PhotoInitialText)
	{
		PhotoInitialText->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
}

// The list replaces the old one completely. Before the build AvatarBox is null, so only the
// options are stored and BuildLayout makes the tiles later. The two hand setters work the same
// way.
void UVornicNewPortalProfilePanel::SetAvatars(const TArray<FVornicNewPortalAvatarOption>& List)
{
	AvatarOptions = List;
	// The section name, sizes and flag must match the call in BuildLayout, or the tiles would
	// change shape after an update.
	RebuildTileBox(AvatarBox, AvatarOptions, TEXT("Avatar"), 84.f, 112.f, true);
}

void UVornicNewPortalProfilePanel::SetLeftHands(const TArray<FVornicNewPortalAvatarOption>& List)
{
	LeftHandOptions = List;
	RebuildTileBox(LeftHandBox, LeftHandOptions, TEXT("HandsLeft"), 88.f, 74.f, false);
}

void UVornicNewPortalProfilePanel::SetRightHands(const TArray<FVornicNewPortalAvatarOption>& List)
{
	RightHandOptions = List;
	RebuildTileBox(RightHandBox, RightHandOptions, TEXT("HandsRight"), 88.f, 74.f, false);
}

void UVornicNewPortalProfilePanel::SetSections(bool bIdentity, bool bAvatars)
{
	bShowIdentity = bIdentity;
	bShowAvatars = bAvatars;
	ApplySectionVisibility();
}

void UVornicNewPortalProfilePanel::ApplySectionVisibility()
{
	auto Show = [](UWidget* Widget, bool bVisible)
	{
		if (Widget)
		{
			Widget->SetVisibility(bVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		}
	};
	// The photo needs both flags: bShowPhotoSection can hide it while the name stays visible, but
	// it never shows without the identity part.
	Show(PhotoSection, bShowPhotoSection && bShowIdentity);
	Show(NameSection, bShowIdentity);
	Show(AvatarSection, bShowAvatars);
}

void UVornicNewPortalProfilePanel::HandleNameCommitted(const FText& Text, ETextCommit::Type Method)
{
	// Leaving the field counts as confirming, as Enter does; other commit kinds, such as a cleared
	// edit, send nothing. AccountName is not changed here.
	if (Method == ETextCommit::OnEnter || Method == ETextCommit::OnUserMovedFocus)
	{
		OnProfileEvent.Broadcast(TEXT("Profile.DisplayName"), Text.ToString());
	}
}

// Loads a section's default picture on first use and keeps it in a member, so later tiles reuse
// it. The load is synchronous.
UTexture2D* UVornicNewPortalProfilePanel::DefaultIconForSection(const FName& Section)
{
	using namespace VornicNewPortalProfilePanelImpl;
	// Any name other than the two hand sections falls back to row 0, the avatar picture.
	const int32 Index = Section == FName(TEXT("HandsLeft")) ? 1 : Section == FName(TEXT("HandsRight")) ? 2 : 0;
	UTexture2D** Slot = Index == 1 ? &DefaultLeftHandIcon : Index == 2 ? &DefaultRightHandIcon : &DefaultHeadIcon;
	// A failed load leaves the slot null, so the next call tries again, and the caller must accept
	// a null result.
	if (!*Slot)
	{
		// The default pictures are optional art: without one the section's glyph stands in, silently.
		*Slot = LoadObject<UTexture2D>(nullptr, Sections[Index].Asset, nullptr, LOAD_NoWarn);
	}
	return *Slot;
}

// Returns the centred part of a texture, in 0 to 1 UV units, that fills a tile without stretching.
// The longer side is cropped equally at both ends. Both aspects are width divided by height and
// must be above zero.
FBox2D UVornicNewPortalProfilePanel::CoverRegion(float TileAspect, float TextureAspect)
{
	if (TextureAspect > TileAspect)
	{
		// Texture too wide: a square picture (1.0) on an 84 by 112 tile (0.75) gives U = 0.75 and
		// X = 0.125, so the region runs from 0.125 to 0.875 across and keeps the full height.
		const float U = TileAspect / TextureAspect;
		const float X = (1.f - U) * 0.5f;
		return FBox2D(FVector2D(X, 0.f), FVector2D(X + U, 1.f));
	}
	if (TileAspect > TextureAspect)
	{
		// Texture too tall: a square picture on an 88 by 74 tile (about 1.19) gives V of about
		// 0.84 and Y of about 0.08, so a strip is lost at the top and bottom.
		const float V = TextureAspect / TileAspect;
		const float Y = (1.f - V) * 0.5f;
		return FBox2D(FVector2D(0.f, Y), FVector2D(1.f, Y + V));
	}
	return FBox2D(FVector2D(0.f, 0.f), FVector2D(1.f, 1.f));
}

// Null until the section's tiles have been built once. The pointer leads into Tiles, so use it at
// once and don't keep it: a rebuild empties the array, and adding a section can move it.
const TArray<UVornicNewPortalTextButton*>* UVornicNewPortalProfilePanel::TileButtons(const FName& Section) const
{
	return Tiles.Find(Section);
}

UVornicNewPortalTextButton* UVornicNewPortalProfilePanel::NewGhostTarget()
{
	UVornicNewPortalTextButton* Button =
		CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), FName(*FString::Printf(TEXT("ProfileTile%d"), ++Serial)));
	if (Button)
	{
		// No label and no padding: the button serves purely as the click area under a tile's
		// picture.
		Button->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	}
	return Button;
}

// Replaces all tiles of one section: one per option in list order, then the custom tile. Tiles is
// refilled alongside, so the stored buttons follow the same order as the tiles on screen.
void UVornicNewPortalProfilePanel::RebuildTileBox(UHorizontalBox* Box, const TArray<FVornicNewPortalAvatarOption>& Options, const FName& Section,
	float TileWidth, float TileHeight, bool bAvatarTiles)
{
	using namespace VornicNewPortalProfilePanelImpl;
	if (!Box)
	{
		return;
	}
	Box->ClearChildren();
	// This reference is used until the end of the method, so nothing in between may add a key to
	// Tiles; that could move the array.
	TArray<UVornicNewPortalTextButton*>& Buttons = Tiles.FindOrAdd(Section);
	// Drops pointers to the buttons that ClearChildren has just taken off the panel.
	Buttons.Reset();
	// A zero height would divide by zero, so such a tile counts as square.
	const float TileAspect = TileHeight > 0.f ? TileWidth / TileHeight : 1.f;
	const FString SectionName = Section.ToString();
	for (const FVornicNewPortalAvatarOption& Option : Options)
	{
		USizeBox* Size = NewWidget<USizeBox>();
		// Selection shows only in the frame, and in the glyph colour if there is no picture:
		// accent and 2 units wide when selected, otherwise faint and 1 unit.
		UBorder* Frame = NewRoundedBorder(FVornicNewPortalStyle::CardInset(), 13.f,
			Option.bSelected ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Border(0.07f), Option.bSelected ? 2.f : 1.f);
		UOverlay* Layers = NewWidget<UOverlay>();
		UVornicNewPortalTextButton* Target = NewGhostTarget();
		if (!Size || !Frame || !Layers || !Target)
		{
			// A tile that could not be made is skipped, so button positions can then differ from
			// option positions.
			continue;
		}
		Size->SetWidthOverride(TileWidth);
		Size->SetHeightOverride(TileHeight);
		Size->SetContent(Frame);
		Frame->SetContent(Layers);
		// The click target goes in first and lies at the bottom; the picture or glyph added above
		// it must stay invisible to hit tests.
		AddTo(Layers, Target, HAlign_Fill, VAlign_Fill);
		// The lambda keeps its own copy of the id, because the option list can be replaced while
		// the button still exists.
		const FString Id = Option.Id;
		Target->OnClicked.AddWeakLambda(this, [this, SectionName, Id]() { OnProfileEvent.Broadcast(SectionName, Id); });
		Buttons.Add(Target);
		// The option's own picture wins, then the section default; if both are missing, the glyph
		// branch below is used.
		UTexture2D* Picture = Option.Thumbnail ? Option.Thumbnail : DefaultIconForSection(Section);
		if (Picture)
		{
			const float Height = float(Picture->GetSizeY());
			const float TextureAspect = Height > 0.f ? float(Picture->GetSizeX()) / Height : 1.f;
			const FBox2D Region = CoverRegion(TileAspect, TextureAspect);
			FSlateBrush Brush = FVornicNewPortalStyle::RoundedImage(Picture, FVector4(11.f, 11.f, 11.f, 11.f));
			// The crop is set on the brush, so the texture itself, which several tiles may share,
			// stays unchanged.
			Brush.SetUVRegion(Region);
			if (UImage* Image = NewWidget<UImage>())
			{
				Image->SetBrush(Brush);
				Image->SetVisibility(ESlateVisibility::HitTestInvisible);
				AddTo(Layers, Image, HAlign_Fill, VAlign_Fill);
			}
		}
		else if (UVornicNewPortalGlyphIcon* Glyph = NewIcon(bAvatarTiles ? FName(TEXT("user")) : FName(TEXT("hand")), bAvatarTiles ? 40.f : 24.f,
					 Option.bSelected ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text4()))
		{
			Glyph->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(Layers, Glyph, HAlign_Center, VAlign_Center);
		}
		AddTo(Box, Size, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 10.f, 4.f));
	}
	// Added after the loop so that it comes last, and also when Options is empty. Its event is the
	// section name plus a suffix, such as "Avatar.AddCustom".
	AddTo(Box, BuildCustomTile(TileWidth, TileHeight, SectionName + TEXT(".AddCustom"), Buttons), HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
}

// Builds the tile that asks for a custom item. It has the same size and layering as an option
// tile, and its event carries an empty value because there is no id yet.
UWidget* UVornicNewPortalProfilePanel::BuildCustomTile(float TileWidth, float TileHeight, const FString& EventName, TArray<UVornicNewPortalTextButton*>& OutButtons)
{
	using namespace VornicNewPortalProfilePanelImpl;
	USizeBox* Size = NewWidget<USizeBox>();
	UBorder* Frame = NewRoundedBorder(FLinearColor::Transparent, 13.f, FVornicNewPortalStyle::AccentA(0.35f), 1.5f);
	UOverlay* Layers = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Target = NewGhostTarget();
	UVerticalBox* Caption = NewWidget<UVerticalBox>();
	if (!Size || !Frame || !Layers || !Target || !Caption)
	{
		// On failure the caller gets null or an empty box, and no button is added to OutButtons.
		return Size;
	}
	Size->SetWidthOverride(TileWidth);
	Size->SetHeightOverride(TileHeight);
	Size->SetContent(Frame);
	Frame->SetContent(Layers);
	AddTo(Layers, Target, HAlign_Fill, VAlign_Fill);
	Target->OnClicked.AddWeakLambda(this, [this, EventName]() { OnProfileEvent.Broadcast(EventName, FString()); });
	OutButtons.Add(Target);
	AddTo(Caption, NewIcon(TEXT("plus"), 20.f, FVornicNewPortalStyle::AccentA(0.8f)), HAlign_Center, VAlign_Top);
	AddTo(Caption, NewText(VornicNewPortalLoc(TEXT("Custom"), TEXT("Custom")), 10.f, FVornicNewPortalStyle::Text6(), TEXT("Bold")), HAlign_Center, VAlign_Top,
		FMargin(0.f, 7.f, 0.f, 0.f));
	Caption->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Layers, Caption, HAlign_Center, VAlign_Center);
	return Size;
}

// Builds the round badge and the upload and remove buttons. The buttons only broadcast; the badge
// changes later, through SetPhoto.
UWidget* UVornicNewPortalProfilePanel::BuildPhotoSection()
{
	using namespace VornicNewPortalProfilePanelImpl;
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("ProfilePhotoSection"));
	USizeBox* Badge = NewWidget<USizeBox>();
	UOverlay* Layers = NewWidget<UOverlay>();
	UBorder* Circle = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 42.f, FLinearColor::Transparent, 0.f);
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Buttons = NewWidget<UHorizontalBox>();
	if (!Row || !Badge || !Layers || !Circle || !Column || !Buttons)
	{
		return Row;
	}
	Badge->SetWidthOverride(84.f);
	Badge->SetHeightOverride(84.f);
	Badge->SetContent(Layers);
	AddTo(Layers, Circle, HAlign_Fill, VAlign_Fill);
	// The "U" is only a starting text: BuildLayout ends with SetAccount, which replaces it with
	// the real initial, or with nothing for an empty name.
	PhotoInitialText = NewText(TEXT("U"), 26.f, FVornicNewPortalStyle::OnAccent(), TEXT("Black"), TEXT("ProfilePhotoInitial"));
	Circle->SetContent(PhotoInitialText);
	Circle->SetHorizontalAlignment(HAlign_Center);
	Circle->SetVerticalAlignment(VAlign_Center);
	PhotoImage = NewWidget<UImage>(TEXT("ProfilePhotoImage"));
	if (PhotoImage)
	{
		// Starts hidden so that the initial shows until ApplyPhotoBrush finds a texture. It is
		// layered after Circle and so covers it.
		PhotoImage->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Layers, PhotoImage, HAlign_Fill, VAlign_Fill);
	}
	AddTo(Row, Badge, HAlign_Left, VAlign_Center, FlowMargin(0.f, 0.f, 18.f, 0.f));
	AddTo(Column, NewText(VornicNewPortalLoc(TEXT("ProfilePhoto"), TEXT("Profile photo")), 12.f, FVornicNewPortalStyle::Text4(), TEXT("Bold")), HAlign_Left, VAlign_Top,
		FMargin(0.f, 0.f, 0.f, 8.f));
	// The two photo buttons, both without an icon.
	auto PhotoButton = [this](const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Variant, const TCHAR* Action)
	{
		UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
		if (Button)
		{
			Button->Configure(Label, Variant, NAME_None, 0.f, 11, FMargin(14.f, 8.f), 0.f, HAlign_Center, NAME_None);
			// Copied into an FString so that the lambda owns its text and does not hold the raw
			// pointer.
			const FString Event = Action;
			Button->OnClicked.AddWeakLambda(this, [this, Event]() { OnProfileEvent.Broadcast(Event, FString()); });
		}
		return Button;
	};
	UploadButton = PhotoButton(TEXT("ProfilePhotoUpload"), VornicNewPortalLoc(TEXT("Upload"), TEXT("Upload")), EVornicNewPortalTextButtonVariant::Outlined,
		TEXT("Profile.Photo.Upload"));
	AddTo(Buttons, UploadButton, HAlign_Left, VAlign_Center);
	RemoveButton = PhotoButton(TEXT("ProfilePhotoRemove"), VornicNewPortalLoc(TEXT("Remove"), TEXT("Remove")), EVornicNewPortalTextButtonVariant::Ghost,
		TEXT("Profile.Photo.Remove"));
	if (RemoveButton)
	{
		RemoveButton->SetLabelColor(FVornicNewPortalStyle::Red());
	}
	AddTo(Buttons, RemoveButton, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	AddTo(Column, Buttons, HAlign_Left, VAlign_Top);
	AddTo(Row, Column, HAlign_Left, VAlign_Center);
	return Row;
}

// Creates the sections from top to bottom, fills them from stored data, and applies name, photo
// and visibility last, once the widgets exist.
void UVornicNewPortalProfilePanel::BuildLayout()
{
	using namespace VornicNewPortalProfilePanelImpl;
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("ProfilePanelColumn"));
	if (!Column || !WidgetTree)
	{
		return;
	}
	WidgetTree->RootWidget = Column;
	PhotoSection = BuildPhotoSection();
	AddTo(Column, PhotoSection);

	NameSection = NewWidget<UVerticalBox>(TEXT("ProfileNameSection"));
	if (NameSection)
	{
		AddTo(NameSection, NewText(VornicNewPortalLoc(TEXT("DisplayName"), TEXT("DISPLAY NAME")), 10.f, FVornicNewPortalStyle::Text6(), TEXT("Bold")), HAlign_Left, VAlign_Top,
			FMargin(0.f, 24.f, 0.f, 9.f));
		UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Bg(), 11.f, FVornicNewPortalStyle::Border(0.10f), 1.f, FMargin(14.f, 12.f));
		NameInput = NewWidget<UEditableTextBox>(TEXT("ProfileNameInput"));
		if (Frame && NameInput)
		{
			// AccountName may have been set before this field was created.
			NameInput->SetText(FText::FromString(AccountName));
			NameInput->SetWidgetStyle(FVornicNewPortalStyle::FieldStyle(13.f, FVornicNewPortalStyle::Text(), FVornicNewPortalStyle::Text()));
			NameInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalProfilePanel::HandleNameCommitted);
			Frame->SetContent(WrapFieldForTouchScroll(NameInput));
			AddTo(NameSection, Frame, HAlign_Fill, VAlign_Top);
		}
		AddTo(Column, NameSection, HAlign_Fill, VAlign_Top);
	}

	AvatarSection = NewWidget<UVerticalBox>(TEXT("ProfileAvatarSection"));
	if (AvatarSection)
	{
		auto Caption = [this](const TCHAR* Key, const TCHAR* Default, float Size, const FLinearColor& Color, const FName& Face, const FMargin& Pad)
		{
			AddTo(AvatarSection, NewText(VornicNewPortalLoc(Key, Default), Size, Color, Face), HAlign_Left, VAlign_Top, Pad);
		};
		// Puts a tile row inside its own horizontal scroll box, so a long list scrolls sideways
		// and doesn't widen the panel. The returned box is the one that RebuildTileBox clears and
		// fills, so the scroll box survives updates.
		auto Row = [this](const TCHAR* Name) -> UHorizontalBox*
		{
			UScrollBox* Scroll = NewScrollBox(Orient_Horizontal);
			UHorizontalBox* Box = NewWidget<UHorizontalBox>(Name);
			if (Scroll && Box)
			{
				AddTo(Scroll, Box);
				AddTo(AvatarSection, Scroll, HAlign_Fill, VAlign_Top);
			}
			return Box;
		};
		Caption(TEXT("3DAvatar"), TEXT("3D AVATAR"), 10.f, FVornicNewPortalStyle::Text6(), TEXT("Bold"), FMargin(0.f, 24.f, 0.f, 5.f));
		Caption(TEXT("YourCharacterInMultiplayerScenes"), TEXT("Your character in multiplayer scenes"), 11.f, FVornicNewPortalStyle::Text7(), TEXT("Regular"),
			FMargin(0.f, 0.f, 0.f, 12.f));
		AvatarBox = Row(TEXT("ProfileAvatarTiles"));
		// Uses options stored by an earlier SetAvatars call. With none stored, the row still gets
		// its custom tile.
		RebuildTileBox(AvatarBox, AvatarOptions, TEXT("Avatar"), 84.f, 112.f, true);
		Caption(TEXT("VRHands"), TEXT("VR HANDS"), 10.f, FVornicNewPortalStyle::Text6(), TEXT("Bold"), FMargin(0.f, 24.f, 0.f, 5.f));
		Caption(TEXT("PickAGloveForEachHand"), TEXT("Pick a glove for each hand"), 11.f, FVornicNewPortalStyle::Text7(), TEXT("Regular"), FMargin(0.f, 0.f, 0.f, 12.f));
		Caption(TEXT("LeftHand"), TEXT("Left hand"), 11.f, FVornicNewPortalStyle::Text5(), TEXT("Bold"), FMargin(0.f, 0.f, 0.f, 8.f));
		LeftHandBox = Row(TEXT("ProfileLeftHandTiles"));
		RebuildTileBox(LeftHandBox, LeftHandOptions, TEXT("HandsLeft"), 88.f, 74.f, false);
		Caption(TEXT("RightHand"), TEXT("Right hand"), 11.f, FVornicNewPortalStyle::Text5(), TEXT("Bold"), FMargin(0.f, 14.f, 0.f, 8.f));
		RightHandBox = Row(TEXT("ProfileRightHandTiles"));
		RebuildTileBox(RightHandBox, RightHandOptions, TEXT("HandsRight"), 88.f, 74.f, false);
		AddTo(Column, AvatarSection, HAlign_Fill, VAlign_Top);
	}
	// These three calls replay state that setters may have stored before the build. They must stay
	// after the sections are created, since each of them skips widgets that are still null.
	SetAccount(AccountName);
	ApplyPhotoBrush();
	ApplySectionVisibility();
}
