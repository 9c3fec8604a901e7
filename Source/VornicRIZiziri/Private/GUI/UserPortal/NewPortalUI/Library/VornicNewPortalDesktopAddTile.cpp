/*
 * Builds the tile that ends a desktop library grid or stands in it as an "add" card: an outlined
 * frame, a picture-sized area with a plus mark, and two caption lines. The texts have to be stored
 * before the layout is built, because the text widgets take them at that moment. Afterwards the
 * owner may size the picture area, and the mouse handlers flip one hover flag and repaint the
 * frame from it. A left press is passed on through a delegate; the tile itself adds nothing.
 */
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopAddTile.h"

#include "Components/Border.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "InputCoreTypes.h"

// Stores the strings and leaves existing text widgets alone, so a call after BuildLayout does not
// change what the tile shows.
void UVornicNewPortalDesktopAddTile::Configure(const FString& InTitle, const FString& InSubtitle)
{
	Title = InTitle;
	Subtitle = InSubtitle;
}

void UVornicNewPortalDesktopAddTile::SetCellWidth(float Width)
{
	// A width of 340 gives a height of 170, the height set in BuildLayout. Widths up to 1, such as
	// those of a grid not yet laid out, are ignored, and so is a call before the size box exists.
	if (Width > 1.f && ThumbSizeBox)
	{
		ThumbSizeBox->SetHeightOverride(Width * 0.5f);
	}
}

float UVornicNewPortalDesktopAddTile::GetThumbHeight() const
{
	return ThumbSizeBox ? ThumbSizeBox->HeightOverride : 0.f;
}

void UVornicNewPortalDesktopAddTile::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	Frame = NewRoundedBorder(FLinearColor::Transparent, 15.f, FStyle::AccentA(0.35f), 1.5f, TEXT("AddTileFrame"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	ThumbSizeBox = NewWidget<USizeBox>();
	// The thumbnail-sized area: only its top corners round, as a card's picture does.
	UBorder* Inset = NewWidget<UBorder>();
	USizeBox* PlusBox = NewWidget<USizeBox>();
	UBorder* Plus = NewRoundedBorder(FStyle::AccentA(0.14f), 14.f, FLinearColor::Transparent, 0.f);
	UVerticalBox* Caption = NewWidget<UVerticalBox>();
	// Checked before the first widget is attached, so a failed creation leaves no half-built tree.
	if (!Frame || !Column || !ThumbSizeBox || !Inset || !PlusBox || !Plus || !Caption)
	{
		return;
	}
	WidgetTree->RootWidget = Frame;
	Frame->AddChild(Column);
	// Radius 13 sits just inside the frame's radius of 15 and its 1.5 outline, so the corners run
	// together.
	Inset->SetBrush(FStyle::RoundedBoxCorners(FStyle::CardInset(), FVector4(13.f, 13.f, 0.f, 0.f)));
	Inset->SetPadding(FMargin(0.f));
	ThumbSizeBox->SetHeightOverride(170.f);
	ThumbSizeBox->AddChild(Inset);
	PlusBox->SetWidthOverride(46.f);
	PlusBox->SetHeightOverride(46.f);
	Inset->AddChild(PlusBox);
	// Centring keeps the plus box at 46 by 46; a filled slot would stretch it over the inset.
	Inset->SetHorizontalAlignment(HAlign_Center);
	Inset->SetVerticalAlignment(VAlign_Center);
	PlusBox->AddChild(Plus);
	Plus->AddChild(NewIcon(TEXT("plus"), 24.f, FStyle::Accent()));
	Plus->SetHorizontalAlignment(HAlign_Center);
	Plus->SetVerticalAlignment(VAlign_Center);
	AddTo(Column, ThumbSizeBox, HAlign_Fill, VAlign_Top);
	AddTo(Column, Caption, HAlign_Fill, VAlign_Top, FMargin(13.f, 11.f, 13.f, 11.f));
	AddTo(Caption, NewText(Title, 12.f, FStyle::Text2(), TEXT("Bold")), HAlign_Left, VAlign_Top);
	AddTo(Caption, NewText(Subtitle, 10.f, FStyle::Text7()), HAlign_Left, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
	ApplyFrameStyle();
}

// Repaints from bHovered alone. Radius and outline width are the same in both states, so hovering
// changes colours without shifting the content.
void UVornicNewPortalDesktopAddTile::ApplyFrameStyle()
{
	if (Frame)
	{
		using FStyle = FVornicNewPortalStyle;
		Frame->SetBrush(FStyle::RoundedBox(bHovered ? FStyle::AccentA(0.05f) : FLinearColor::Transparent, 15.f,
			FStyle::AccentA(bHovered ? 0.7f : 0.35f), 1.5f));
	}
}

FReply UVornicNewPortalDesktopAddTile::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (InMouseEvent.GetEffectingButton() != EKeys::LeftMouseButton)
	{
		return Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
	}
	// Fires on the press, not on the release. The handled reply keeps the press from bubbling to
	// parent widgets.
	OnClicked.Broadcast();
	return FReply::Handled();
}

void UVornicNewPortalDesktopAddTile::NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	Super::NativeOnMouseEnter(InGeometry, InMouseEvent);
	bHovered = true;
	ApplyFrameStyle();
}

void UVornicNewPortalDesktopAddTile::NativeOnMouseLeave(const FPointerEvent& InMouseEvent)
{
	Super::NativeOnMouseLeave(InMouseEvent);
	bHovered = false;
	ApplyFrameStyle();
}
