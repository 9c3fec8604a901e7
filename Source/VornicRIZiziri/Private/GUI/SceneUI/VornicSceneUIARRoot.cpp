/*
 * Lays out the on-screen controls of an AR scene and reports taps through multicast delegates,
 * leaving the scene changes to the listeners. BuildLayout fills one overlay with a top bar, a left
 * tool rail, a right action stack, a reticle, a scan banner, a pill that brings hidden controls
 * back, and a flash. The setters store state and restyle those widgets; bARFeaturesEnabled and
 * ScanPhase together decide what ApplyScanPhase shows. NativeTick drives the reticle motion, the
 * flash fade and a periodic check of the side safe zones. BuildLayout has to run first, because
 * the other methods work on the pointers it fills in.
 */
#include "GUI/SceneUI/VornicSceneUIARRoot.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

// Offset of the hidden top bar. The bar is 56 high, so moving it up by 72 clears the screen edge
// with 16 to spare.
const FVector2D UVornicSceneUIARRoot::VornicARTopBarHidden(0.0, -72.0);
// The rail is 62 wide and sits 14 from the edge, so its far side is at 76 and a shift of 110
// clears it with 34 to spare. A side inset above 34 uses that up, and then the fade to zero
// opacity hides the rest. The right stack mirrors these numbers.
const FVector2D UVornicSceneUIARRoot::VornicARRailHidden(-110.0, 0.0);
const FVector2D UVornicSceneUIARRoot::VornicARStackHidden(110.0, 0.0);
// A nudge rather than a slide off screen: the pill starts 16 from the edge, so it is the fade that
// makes it disappear.
const FVector2D UVornicSceneUIARRoot::VornicARPillHidden(-14.0, 0.0);

namespace VornicSceneUIARRootLook
{
	// Takes the colour by value, so the caller's style colour keeps its own alpha.
	FLinearColor WithAlpha(FLinearColor Color, float Alpha)
	{
		Color.A = Alpha;
		return Color;
	}
}

// Builds the widget tree once and keeps the pointers the setters and NativeTick use later.
// Children of an overlay paint in the order they are added, so the order below is also the
// stacking order.
void UVornicSceneUIARRoot::BuildLayout()
{
	// The root itself takes no hits but its children still can, so touches on the empty area
	// between the controls are not swallowed here.
	SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	UOverlay* Layers = NewWidget<UOverlay>(TEXT("SceneUIARRoot"));
	if (!Layers)
	{
		return;
	}
	WidgetTree->RootWidget = Layers;
	TWeakObjectPtr<UVornicSceneUIARRoot> WeakThis(this);

	TopBar = BuildTopBar();
	AddTo(Layers, TopBar, HAlign_Fill, VAlign_Top);
	LeftRail = BuildLeftRail();
	// The 68 top margin puts the rail 12 below the 56 high top bar. ApplyInsets repeats the
	// margins of the rail, the stack and the pill, so a change here has to be made there too, or
	// the widgets jump when the first inset arrives.
	AddTo(Layers, LeftRail, HAlign_Left, VAlign_Top, FMargin(14.f, 68.f, 0.f, 0.f));
	RightStack = BuildRightStack();
	AddTo(Layers, RightStack, HAlign_Right, VAlign_Top, FMargin(0.f, 68.f, 14.f, 0.f));
	Reticle = BuildReticle();
	AddTo(Layers, Reticle, HAlign_Center, VAlign_Center);
	Banner = BuildBanner();
	AddTo(Layers, Banner, HAlign_Center, VAlign_Top, FMargin(40.f, 68.f, 40.f, 0.f));

	// The pill holds the one button that calls SetUIVisible(true), the way back after the top bar
	// and its hide button have gone.
	UBorder* Pill = NewPaddedRoundedBorder(FVornicSceneUIStyle::RailFill(), 18.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(8.f),
		TEXT("SceneUIARShowPill"));
	UVornicNewPortalIconButton* Menu = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("SceneUIARMenu"));
	if (Pill && Menu)
	{
		Menu->Configure(TEXT("menu"), EVornicNewPortalIconButtonVariant::Ghost, 46.f, 22.f, VornicNewPortalLoc(TEXT("Menu"), TEXT("Menu")));
		Menu->OnClicked.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicSceneUIARRoot* Self = WeakThis.Get())
			{
				Self->SetUIVisible(true, true);
			}
		});
		Pill->AddChild(Menu);
		ShowPill = Pill;
		AddTo(Layers, ShowPill, HAlign_Left, VAlign_Top, FMargin(16.f, 16.f, 0.f, 0.f));
	}

	// Added last so that it paints over all the other layers. It stays collapsed until StartFlash
	// shows it.
	Flash = NewRoundedBorder(FLinearColor::White, 0.f, FLinearColor::Transparent, 0.f, TEXT("SceneUIARFlash"));
	if (Flash)
	{
		Flash->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Layers, Flash, HAlign_Fill, VAlign_Fill);
	}

	// Both calls read widgets created above, so they come after the build steps. They bring the
	// plates, icons, banner and reticle in line with the current ActiveTool, ScanPhase and
	// bARFeaturesEnabled.
	ApplyARToolStyles();
	ApplyScanPhase();
	// The controls start shown, so the pill starts away.
	StartTween(ShowPill, FVector2D::ZeroVector, VornicARPillHidden, 0.f, 0.f, 0.f, true, false);
}

UBorder* UVornicSceneUIARRoot::NewARCard()
{
	return NewPaddedRoundedBorder(VornicSceneUIARRootLook::WithAlpha(FVornicNewPortalStyle::Surface(), 0.86f), 18.f,
		FVornicNewPortalStyle::Border(0.1f), 1.f, FMargin(8.f));
}

// The line is 37.2 wide inside a 46 wide column, so when centred it stops 4.4 short of the buttons
// on each side. Returns null if either part could not be created.
UWidget* UVornicSceneUIARRoot::NewARDivider()
{
	USizeBox* Box = NewWidget<USizeBox>(nullptr);
	UBorder* Line = NewRoundedBorder(FVornicNewPortalStyle::Border(0.1f), 0.f, FLinearColor::Transparent, 0.f);
	if (!Box || !Line)
	{
		return nullptr;
	}
	Box->SetWidthOverride(37.2f);
	Box->SetHeightOverride(1.f);
	Box->AddChild(Line);
	return Box;
}

// Creates a 46 unit ghost button that broadcasts Event when clicked, and registers it as a tour
// anchor. Event is held as a raw pointer, so it must point at a delegate that lives as long as
// this widget. The callers pass members of this object, which is why checking WeakThis before the
// broadcast is enough.
UVornicNewPortalIconButton* UVornicSceneUIARRoot::NewARButton(const TCHAR* Name, const TCHAR* Glyph, float GlyphSize, const FString& Tooltip,
	FSimpleMulticastDelegate* Event, const FName& Anchor)
{
	UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Ghost, 46.f, GlyphSize, Tooltip);
	TWeakObjectPtr<UVornicSceneUIARRoot> WeakThis(this);
	Button->OnClicked.AddWeakLambda(this, [WeakThis, Event]()
	{
		if (WeakThis.IsValid() && Event)
		{
			Event->Broadcast();
		}
	});
	FVornicTourAnchors::Register(Anchor, Button);
	return Button;
}

// Places the hide button, the logo, a stretching spacer and the dimensions pill from left to
// right. If an inner part cannot be created, the box is returned empty, and it may itself be null.
UWidget* UVornicSceneUIARRoot::BuildTopBar()
{
	USizeBox* Box = NewWidget<USizeBox>(TEXT("SceneUIARTopBar"));
	UBorder* Back = NewPaddedRoundedBorder(VornicSceneUIARRootLook::WithAlpha(FVornicNewPortalStyle::Chrome(), 0.82f), 0.f, FLinearColor::Transparent,
		0.f, FMargin(12.f, 0.f, 12.f, 0.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	if (!Box || !Back || !Row)
	{
		return Box;
	}
	Box->SetHeightOverride(56.f);
	Box->AddChild(Back);
	Back->AddChild(Row);
	TWeakObjectPtr<UVornicSceneUIARRoot> WeakThis(this);

	if (UVornicNewPortalIconButton* Hide = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("SceneUIARHide")))
	{
		Hide->Configure(TEXT("chevron-left"), EVornicNewPortalIconButtonVariant::Ghost, 38.f, 18.f, VornicNewPortalLoc(TEXT("HideUI"), TEXT("Hide UI")));
		Hide->OnClicked.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicSceneUIARRoot* Self = WeakThis.Get())
			{
				Self->SetUIVisible(false, true);
			}
		});
		FVornicTourAnchors::Register(VornicTourAnchor::ARHideUI, Hide);
		AddTo(Row, Hide, HAlign_Fill, VAlign_Center);
	}

	if (UImage* Image = NewBrandedLogo(30.f, TEXT("SceneUIARLogo")))
	{
		AddTo(Row, Image, HAlign_Fill, VAlign_Center, FMargin(8.f, 0.f, 8.f, 0.f));
	}

	// The spacer takes the free width, which pushes the dimensions pill to the right end of the
	// bar.
	AddTo(Row, NewWidget<USpacer>(nullptr), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);

	UBorder* Pill = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 11.f, FVornicNewPortalStyle::Border(0.1f), 1.f, FMargin(12.f, 6.f, 6.f,
		6.f), TEXT("SceneUIARDimensions"));
	UHorizontalBox* Values = NewWidget<UHorizontalBox>(nullptr);
	if (Pill && Values)
	{
		Pill->AddChild(Values);
		AddTo(Values, NewIcon(TEXT("ruler-dimension-line"), 14.f, FVornicNewPortalStyle::Accent()), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
		// The dash stands for a value not known yet; SetDimensions shows the same dash for an
		// empty string.
		ScaleValueText = NewMonoText(TEXT("-"), 13.f, FVornicNewPortalStyle::Accent(), TEXT("SceneUIARScale"));
		AddTo(Values, ScaleValueText, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		if (USizeBox* Divider = NewWidget<USizeBox>(nullptr))
		{
			Divider->SetWidthOverride(1.f);
			Divider->SetHeightOverride(18.f);
			Divider->AddChild(NewRoundedBorder(FVornicNewPortalStyle::Border(0.1f), 0.f, FLinearColor::Transparent, 0.f));
			AddTo(Values, Divider, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		}
		const TCHAR* Letters[3] = {TEXT("W"), TEXT("H"), TEXT("D")};
		// Addresses of the member pointers, so that one loop can create the three chips and still
		// store each text block in its own field. The order has to match Letters: index 0 pairs W
		// with WidthValueText.
		UTextBlock** Targets[3] = {&WidthValueText, &HeightValueText, &DepthValueText};
		for (int32 Index = 0; Index < 3; ++Index)
		{
			UBorder* Chip = NewPaddedRoundedBorder(FVornicNewPortalStyle::Border(0.05f), 8.f, FLinearColor::Transparent, 0.f, FMargin(9.f, 5.f, 9.f, 5.f));
			UHorizontalBox* ChipRow = NewWidget<UHorizontalBox>(nullptr);
			if (!Chip || !ChipRow)
			{
				// A chip that fails is skipped and its field is not assigned. SetDimensions checks
				// each field for null before writing to it.
				continue;
			}
			Chip->AddChild(ChipRow);
			AddTo(ChipRow, NewText(Letters[Index], 10.f, FVornicNewPortalStyle::Text5(), TEXT("Bold")), HAlign_Fill, VAlign_Bottom,
				FMargin(0.f, 0.f, 4.f, 0.f));
			*Targets[Index] = NewMonoText(TEXT("-"), 12.f, FVornicNewPortalStyle::Text1());
			AddTo(ChipRow, *Targets[Index], HAlign_Fill, VAlign_Bottom);
			AddTo(Values, Chip, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 5.f, 0.f));
		}
		FVornicTourAnchors::Register(VornicTourAnchor::ARDimensions, Pill);
		AddTo(Row, Pill, HAlign_Fill, VAlign_Center);
	}
	return Box;
}

// Builds four tool cells, a divider and the reset button in one column. Each cell stacks a click
// target, a coloured plate and an icon, so ApplyARToolStyles can recolour the selection without
// reconfiguring the button.
UWidget* UVornicSceneUIARRoot::BuildLeftRail()
{
	USizeBox* Box = NewWidget<USizeBox>(TEXT("SceneUIARRail"));
	UBorder* Card = NewARCard();
	UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
	if (!Box || !Card || !Column)
	{
		return Box;
	}
	// 62 less the card padding of 8 on each side leaves 46, the width of the cells and buttons
	// inside.
	Box->SetWidthOverride(62.f);
	Box->AddChild(Card);
	Card->AddChild(Column);
	TWeakObjectPtr<UVornicSceneUIARRoot> WeakThis(this);

	struct FARToolCell
	{
		const TCHAR* Glyph;
		FString Tooltip;
		FName Anchor;
	};
	// The position in this array is the tool number sent through OnARTool and compared with
	// ActiveTool: Move is 0, Rotate 1, Scale 2 and Flip 3. Reordering the rows changes what
	// listeners receive.
	const FARToolCell Cells[4] = {
		{TEXT("move"), VornicNewPortalLoc(TEXT("Move"), TEXT("Move")), VornicTourAnchor::ARMove},
		{TEXT("rotate-cw"), VornicNewPortalLoc(TEXT("Rotate"), TEXT("Rotate")), VornicTourAnchor::ARRotate},
		{TEXT("scaling"), VornicNewPortalLoc(TEXT("Scale"), TEXT("Scale")), VornicTourAnchor::ARScale},
		{TEXT("flip-horizontal"), VornicNewPortalLoc(TEXT("Flip"), TEXT("Flip")), VornicTourAnchor::ARFlip},
	};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		USizeBox* CellBox = NewWidget<USizeBox>(nullptr);
		UOverlay* Cell = NewWidget<UOverlay>(nullptr);
		UVornicNewPortalTextButton* Hit = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(),
			FName(*FString::Printf(TEXT("SceneUIARTool%d"), Index)));
		if (!CellBox || !Cell || !Hit)
		{
			continue;
		}
		CellBox->SetWidthOverride(46.f);
		CellBox->SetHeightOverride(46.f);
		CellBox->AddChild(Cell);
		Hit->CornerRadiusOverride = 13.f;
		// The button gets no label or icon of its own, since the glyph is a separate widget above
		// it. It is there for the clicks and the tooltip.
		Hit->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
		SetPortalTooltip(Hit, Cells[Index].Tooltip);
		Hit->OnClicked.AddWeakLambda(this, [WeakThis, Index]()
		{
			if (UVornicSceneUIARRoot* Self = WeakThis.Get())
			{
				// A click only reports the index. ActiveTool is not changed here, so the highlight
				// moves when ActiveTool is updated and ApplyARToolStyles runs again.
				Self->OnARTool.Broadcast(Index);
			}
		});
		AddTo(Cell, Hit, HAlign_Fill, VAlign_Fill);
		if (UBorder* Plate = NewRoundedBorder(FLinearColor::Transparent, 13.f, FLinearColor::Transparent, 0.f))
		{
			// The plate covers the whole button, so it must not take hits or the click would never
			// reach Hit below it. The same holds for the icon.
			Plate->SetVisibility(ESlateVisibility::HitTestInvisible);
			// Plates and icons are appended in cell order, because ApplyARToolStyles finds them by
			// position.
			ToolPlates.Add(Plate);
			AddTo(Cell, Plate, HAlign_Fill, VAlign_Fill);
		}
		if (UVornicNewPortalGlyphIcon* Glyph = NewIcon(Cells[Index].Glyph, 21.f, FVornicNewPortalStyle::Text1()))
		{
			Glyph->SetVisibility(ESlateVisibility::HitTestInvisible);
			ToolIcons.Add(Glyph);
			AddTo(Cell, Glyph, HAlign_Center, VAlign_Center);
		}
		FVornicTourAnchors::Register(Cells[Index].Anchor, CellBox);
		// The gap sits above a cell, so the first one gets none and the column starts flush with
		// the card padding.
		AddTo(Column, CellBox, HAlign_Center, VAlign_Fill, FMargin(0.f, Index == 0 ? 0.f : 6.f, 0.f, 0.f));
	}
	AddTo(Column, NewARDivider(), HAlign_Center, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 10.f));
	AddTo(Column,
		NewARButton(TEXT("SceneUIARResetTransform"), TEXT("corner-up-left"), 21.f, VornicNewPortalLoc(TEXT("ResetTransform"), TEXT("Reset Transform")),
			&OnResetTransform, VornicTourAnchor::ARResetTransform),
		HAlign_Center, VAlign_Fill);
	return Box;
}

// Builds the placement reset, the 1:1 scale button, the view switch, the capture button and the
// home button in one column. The widgets that depend on AR being available are kept in members for
// SetARFeaturesEnabled.
UWidget* UVornicSceneUIARRoot::BuildRightStack()
{
	USizeBox* Box = NewWidget<USizeBox>(TEXT("SceneUIARStack"));
	UBorder* Card = NewARCard();
	UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
	if (!Box || !Card || !Column)
	{
		return Box;
	}
	Box->SetWidthOverride(62.f);
	Box->AddChild(Card);
	Card->AddChild(Column);
	TWeakObjectPtr<UVornicSceneUIARRoot> WeakThis(this);

	AddTo(Column,
		NewARButton(TEXT("SceneUIARResetPlacement"), TEXT("rotate-ccw"), 20.f, VornicNewPortalLoc(TEXT("ResetPlacement"), TEXT("Reset Placement")),
			&OnResetPlacement, VornicTourAnchor::ARResetPlacement),
		HAlign_Center, VAlign_Fill);

	USizeBox* RealBox = NewWidget<USizeBox>(TEXT("SceneUIARRealScale"));
	UVornicNewPortalTextButton* Real = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("SceneUIARRealScaleButton"));
	if (RealBox && Real)
	{
		RealBox->SetWidthOverride(46.f);
		RealBox->SetHeightOverride(46.f);
		Real->CornerRadiusOverride = 13.f;
		Real->Configure(TEXT("1:1"), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 15, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
		SetPortalTooltip(Real, VornicNewPortalLoc(TEXT("RealScale"), TEXT("Real Scale (1:1)")));
		Real->OnClicked.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicSceneUIARRoot* Self = WeakThis.Get())
			{
				Self->OnRealScale.Broadcast();
			}
		});
		RealBox->AddChild(Real);
		FVornicTourAnchors::Register(VornicTourAnchor::ARRealScale, RealBox);
		// The outer box is kept rather than the button, so collapsing it removes the whole cell
		// and its 6 unit gap from the column.
		RealScaleWidget = RealBox;
		AddTo(Column, RealBox, HAlign_Center, VAlign_Fill, FMargin(0.f, 6.f, 0.f, 0.f));
	}
	AddTo(Column, NewARDivider(), HAlign_Center, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 10.f));
	// Starts with the look for AR being on. SetARFeaturesEnabled swaps the glyph and tooltip on
	// this same button.
	SwitchViewButton = NewARButton(TEXT("SceneUIARSwitchView"), TEXT("box"), 21.f, VornicNewPortalLoc(TEXT("3D"), TEXT("3D")), &OnSwitchView,
		VornicTourAnchor::ARSwitchView);
	AddTo(Column, SwitchViewButton, HAlign_Center, VAlign_Fill);
	CaptureButton = NewARButton(TEXT("SceneUIARCapture"), TEXT("camera"), 21.f, VornicNewPortalLoc(TEXT("Capture"), TEXT("Capture")), &OnCapture,
		VornicTourAnchor::ARCapture);
	AddTo(Column, CaptureButton, HAlign_Center, VAlign_Fill, FMargin(0.f, 6.f, 0.f, 0.f));
	AddTo(Column, NewARDivider(), HAlign_Center, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 10.f));
	AddTo(Column, NewARButton(TEXT("SceneUIARHome"), TEXT("house"), 21.f, VornicNewPortalLoc(TEXT("Home"), TEXT("Home")), &OnHome, VornicTourAnchor::ARHome),
		HAlign_Center, VAlign_Fill);
	return Box;
}

// Stacks a dashed ring, a round core and a plus sign on one centre. Ring and core are kept in
// members because NativeTick turns the first and pulses the second.
UWidget* UVornicSceneUIARRoot::BuildReticle()
{
	UOverlay* Layers = NewWidget<UOverlay>(TEXT("SceneUIARReticle"));
	if (!Layers)
	{
		return nullptr;
	}
	// The reticle sits in the middle of the view, so it has to let taps through to what lies
	// beneath it.
	Layers->SetVisibility(ESlateVisibility::HitTestInvisible);
	// The texture is made at 184, twice the 92 units it is drawn at, which leaves detail in
	// reserve when the interface is scaled up.
	ReticleRingTexture = FVornicSceneUIStyle::MakeDashedRingTexture(FVornicNewPortalStyle::AccentA(0.9f), 184, 5.f, 12);
	USizeBox* RingBox = NewWidget<USizeBox>(nullptr);
	ReticleRing = NewWidget<UImage>(TEXT("SceneUIARReticleRing"));
	if (RingBox && ReticleRing)
	{
		RingBox->SetWidthOverride(92.f);
		RingBox->SetHeightOverride(92.f);
		if (ReticleRingTexture)
		{
			ReticleRing->SetBrushFromTexture(ReticleRingTexture);
		}
		ReticleRing->SetDesiredSizeOverride(FVector2D(92.0, 92.0));
		ReticleRing->SetVisibility(ESlateVisibility::HitTestInvisible);
		// The centre pivot makes the ring spin in place instead of swinging around a corner.
		ReticleRing->SetRenderTransformPivot(FVector2D(0.5, 0.5));
		RingBox->AddChild(ReticleRing);
		AddTo(Layers, RingBox, HAlign_Center, VAlign_Center);
	}
	USizeBox* CoreBox = NewWidget<USizeBox>(nullptr);
	// A corner radius of 30 on a 60 by 60 box turns the border into a circle.
	ReticleCore = NewRoundedBorder(FVornicNewPortalStyle::AccentA(0.16f), 30.f, FVornicNewPortalStyle::AccentA(0.85f), 2.f, TEXT("SceneUIARReticleCore"));
	if (CoreBox && ReticleCore)
	{
		CoreBox->SetWidthOverride(60.f);
		CoreBox->SetHeightOverride(60.f);
		ReticleCore->SetRenderTransformPivot(FVector2D(0.5, 0.5));
		CoreBox->AddChild(ReticleCore);
		AddTo(Layers, CoreBox, HAlign_Center, VAlign_Center);
	}
	AddTo(Layers, NewIcon(TEXT("plus"), 20.f, FLinearColor::White), HAlign_Center, VAlign_Center);
	return Layers;
}

// Creates the card with two empty text lines. ApplyScanPhase fills them in and decides whether the
// card is seen, so it has to run after this.
UWidget* UVornicSceneUIARRoot::BuildBanner()
{
	UBorder* Card = NewPaddedRoundedBorder(VornicSceneUIARRootLook::WithAlpha(FVornicNewPortalStyle::Chrome(), 0.70f), 14.f,
		FVornicNewPortalStyle::Border(0.1f), 1.f, FMargin(18.f, 10.f, 18.f, 10.f), TEXT("SceneUIARBanner"));
	UVerticalBox* Lines = NewWidget<UVerticalBox>(nullptr);
	if (!Card || !Lines)
	{
		return Card;
	}
	Card->AddChild(Lines);
	BannerTitle = NewText(FString(), 14.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"), TEXT("SceneUIARBannerTitle"));
	if (BannerTitle)
	{
		BannerTitle->SetJustification(ETextJustify::Center);
		AddTo(Lines, BannerTitle, HAlign_Center, VAlign_Fill);
	}
	BannerSub = NewText(FString(), 11.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"), TEXT("SceneUIARBannerSub"));
	if (BannerSub)
	{
		BannerSub->SetJustification(ETextJustify::Center);
		BannerSub->SetAutoWrapText(true);
		AddTo(Lines, BannerSub, HAlign_Center, VAlign_Fill, FMargin(0.f, 3.f, 0.f, 0.f));
	}
	return Card;
}

// Switches between the AR view and the plain 3D view of the same controls. Real scale and capture
// collapse when AR is off, so the stack closes up around them.
void UVornicSceneUIARRoot::SetARFeaturesEnabled(bool bEnabled)
{
	bARFeaturesEnabled = bEnabled;
	const ESlateVisibility Shown = bEnabled ? ESlateVisibility::Visible : ESlateVisibility::Collapsed;
	if (RealScaleWidget)
	{
		RealScaleWidget->SetVisibility(Shown);
	}
	if (CaptureButton)
	{
		CaptureButton->SetVisibility(Shown);
	}
	if (SwitchViewButton)
	{
		// The button names the view it leads to, not the current one: with AR on it offers 3D,
		// with AR off it offers AR. Both cases go out through OnSwitchView.
		if (bEnabled)
		{
			SwitchViewButton->Configure(TEXT("box"), EVornicNewPortalIconButtonVariant::Ghost, 46.f, 21.f, VornicNewPortalLoc(TEXT("3D"), TEXT("3D")));
		}
		else
		{
			SwitchViewButton->Configure(TEXT("scan-box"), EVornicNewPortalIconButtonVariant::Ghost, 46.f, 21.f, VornicNewPortalLoc(TEXT("AR"), TEXT("AR")));
		}
	}
	// The banner and the reticle also depend on bARFeaturesEnabled, so they have to be worked out
	// again after it changes.
	ApplyScanPhase();
}

void UVornicSceneUIARRoot::SetDimensions(const FString& Scale, const FString& Width, const FString& Height, const FString& Depth)
{
	// Pairs each text block with the address of its string. The addresses point at the caller's
	// arguments, so this table must not outlive the call.
	const TPair<UTextBlock*, const FString*> Fields[4] = {
		{ScaleValueText, &Scale}, {WidthValueText, &Width}, {HeightValueText, &Height}, {DepthValueText, &Depth}};
	for (const TPair<UTextBlock*, const FString*>& Field : Fields)
	{
		if (Field.Key)
		{
			// Strings are shown as given, without units or rounding. An empty Width, for instance,
			// turns its chip back to a dash.
			Field.Key->SetText(FText::FromString(Field.Value->IsEmpty() ? FString(TEXT("-")) : *Field.Value));
		}
	}
}

// Repaints the whole rail from ActiveTool, so the previous selection needs no separate clearing.
// With ActiveTool at 1, the second plate gets the accent colour and the others turn transparent. A
// value outside the array leaves no tool highlighted.
void UVornicSceneUIARRoot::ApplyARToolStyles()
{
	for (int32 Index = 0; Index < ToolPlates.Num(); ++Index)
	{
		const bool bSelected = Index == ActiveTool;
		if (UBorder* Plate = ToolPlates[Index])
		{
			Plate->SetBrush(FVornicNewPortalStyle::RoundedBox(bSelected ? FVornicNewPortalStyle::Accent() : FLinearColor::Transparent, 13.f));
		}
		if (ToolIcons.IsValidIndex(Index) && ToolIcons[Index])
		{
			ToolIcons[Index]->SetTint(bSelected ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text1());
		}
	}
}

// Derives the banner and reticle from bARFeaturesEnabled and ScanPhase. The banner shows in any
// phase but None, the reticle only in ReadyToPlace, and with AR off both collapse. bUIVisible is
// not consulted, so the scan guidance stays on screen when the controls are hidden.
void UVornicSceneUIARRoot::ApplyScanPhase()
{
	if (Banner)
	{
		Banner->SetVisibility(bARFeaturesEnabled && ScanPhase != EVornicARScanPhase::None ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
	if (Reticle)
	{
		Reticle->SetVisibility(
			bARFeaturesEnabled && ScanPhase == EVornicARScanPhase::ReadyToPlace ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
	if (BannerTitle && BannerSub)
	{
		if (ScanPhase == EVornicARScanPhase::Scanning)
		{
			BannerTitle->SetText(FText::FromString(VornicNewPortalLoc(TEXT("ARScanningTitle"), TEXT("Scanning your space"))));
			BannerSub->SetText(
				FText::FromString(VornicNewPortalLoc(TEXT("ARScanningSub"), TEXT("For best results, take a look around and hold the camera steady"))));
		}
		else
		{
			// This branch also runs for phase None, where the text goes unseen because the banner
			// is collapsed.
			BannerTitle->SetText(FText::FromString(VornicNewPortalLoc(TEXT("ARPlaceTitle"), TEXT("Ready to place"))));
			BannerSub->SetText(FText::FromString(VornicNewPortalLoc(TEXT("ARPlaceSub"), TEXT("Tap the ground to place your model"))));
		}
	}
}

// Slides the three control groups and the pill in opposite directions, so either the controls or
// the pill is on offer. Asking for the current state returns early, which avoids restarting the
// tweens and notifying listeners twice.
void UVornicSceneUIARRoot::SetUIVisible(bool bVisible, bool bAnimate)
{
	if (bVisible == bUIVisible)
	{
		return;
	}
	bUIVisible = bVisible;
	const FVector2D Zero = FVector2D::ZeroVector;
	if (bVisible)
	{
		// Each call gives start and end offset, start and end opacity, and duration. The flag
		// before bAnimate is true for whatever is leaving the screen, so here only the pill has it
		// set.
		StartTween(TopBar, VornicARTopBarHidden, Zero, 0.f, 1.f, 0.28f, false, bAnimate);
		StartTween(LeftRail, VornicARRailHidden, Zero, 0.f, 1.f, 0.30f, false, bAnimate);
		StartTween(RightStack, VornicARStackHidden, Zero, 0.f, 1.f, 0.30f, false, bAnimate);
		StartTween(ShowPill, Zero, VornicARPillHidden, 1.f, 0.f, 0.2f, true, bAnimate);
	}
	else
	{
		StartTween(TopBar, Zero, VornicARTopBarHidden, 1.f, 0.f, 0.28f, true, bAnimate);
		StartTween(LeftRail, Zero, VornicARRailHidden, 1.f, 0.f, 0.30f, true, bAnimate);
		StartTween(RightStack, Zero, VornicARStackHidden, 1.f, 0.f, 0.30f, true, bAnimate);
		StartTween(ShowPill, VornicARPillHidden, Zero, 0.f, 1.f, 0.26f, false, bAnimate);
	}
	ApplyScanPhase();
	// Sent last, when bUIVisible is already updated and the tweens have been started, so a
	// listener that reads the state back sees the new one.
	OnUIVisibilityChanged.Broadcast(bVisible);
}

// Adds the controls that make up the HUD frame to those of the base class, skipping ones that were
// not built. Banner, reticle and flash are left out.
void UVornicSceneUIARRoot::GetHudChrome(TArray<UWidget*>& Out) const
{
	Super::GetHudChrome(Out);
	for (UWidget* Widget : {TopBar, LeftRail, RightStack, ShowPill})
	{
		if (Widget)
		{
			Out.Add(Widget);
		}
	}
}

// Shows the white layer at full opacity and lets NativeTick fade it. Calling it again during a
// fade starts over from full. The layer takes no hits, so the controls stay usable meanwhile.
void UVornicSceneUIARRoot::StartFlash()
{
	FlashRemaining = FlashDuration;
	if (Flash)
	{
		Flash->SetVisibility(ESlateVisibility::HitTestInvisible);
		Flash->SetRenderOpacity(1.f);
	}
}

void UVornicSceneUIARRoot::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	AnimTime += InDeltaTime;
	// The motion is skipped while the reticle is collapsed. AnimTime keeps running, so the ring
	// reappears at whatever angle the clock has reached.
	if (ReticleRing && Reticle && Reticle->GetVisibility() != ESlateVisibility::Collapsed)
	{
		// An eighth of a turn per second, or one turn in 8 seconds. At 10 seconds the product is
		// 1.25, Fmod leaves 0.25 and the angle is 90 degrees.
		ReticleRing->SetRenderTransformAngle(float(FMath::Fmod(double(AnimTime) * 0.125, 1.0) * 360.0));
		if (ReticleCore)
		{
			// The scale swings between 0.84 and 1.0 every 1.8 seconds: it peaks at 0.45 seconds
			// and is smallest at 1.35. It never exceeds 1, so the core stays within its 60 unit
			// box.
			const float Pulse = 0.92f + 0.08f * FMath::Sin(2.f * PI * AnimTime / 1.8f);
			ReticleCore->SetRenderScale(FVector2D(Pulse, Pulse));
		}
	}
	if (FlashRemaining > 0.f && Flash)
	{
		// Clamped at zero so a long frame cannot produce a negative opacity. The fade is linear:
		// with half of FlashDuration left, the opacity is 0.5.
		FlashRemaining = FMath::Max(0.f, FlashRemaining - InDeltaTime);
		Flash->SetRenderOpacity(FlashRemaining / FlashDuration);
		if (FlashRemaining <= 0.f)
		{
			Flash->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
	// The safe zone is polled about every quarter of a second instead of each frame, so a rotated
	// device is picked up with a short delay.
	SafeInsetTimer -= InDeltaTime;
	if (SafeInsetTimer <= 0.f)
	{
		SafeInsetTimer = 0.25f;
		UpdateSafeInsets();
	}
}

// Reads the platform safe zone and hands the left and right parts to ApplyInsets; top and bottom
// are not used. Each early return leaves the last applied insets in place.
void UVornicSceneUIARRoot::UpdateSafeInsets()
{
	if (!FSlateApplication::IsInitialized() || !TopBar)
	{
		return;
	}
	FMargin Margin;
	FSlateApplication::Get().GetSafeZoneSize(Margin, FVector2D::ZeroVector);
	// The scale comes from the top bar's last layout. A value near zero is turned away before it
	// can reach InsetFor.
	const float Scale = TopBar->GetCachedGeometry().Scale;
	if (Scale <= 0.0001f)
	{
		return;
	}
	ApplyInsets(UVornicSceneUIMobileRoot::InsetFor(Margin.Left, Scale), UVornicSceneUIMobileRoot::InsetFor(Margin.Right, Scale));
}

// Moves the rail, the pill and the right stack inward by the side insets. The top bar keeps its
// place across the full width.
void UVornicSceneUIARRoot::ApplyInsets(float Left, float Right)
{
	// The polling mostly brings the same values again, and returning here avoids setting the
	// paddings and causing a new layout for nothing.
	if (FMath::Abs(Left - SafeInsetLeft) <= 1e-8f && FMath::Abs(Right - SafeInsetRight) <= 1e-8f)
	{
		return;
	}
	SafeInsetLeft = Left;
	SafeInsetRight = Right;
	if (UOverlaySlot* Slot = LeftRail ? Cast<UOverlaySlot>(LeftRail->Slot) : nullptr)
	{
		// Computed from the base margin each time, not added to the current padding, so insets do
		// not pile up. A left inset of 44 gives 58 here and 60 for the pill, and going back to 0
		// restores 14 and 16.
		Slot->SetPadding(FMargin(14.f + Left, 68.f, 0.f, 0.f));
	}
	if (UOverlaySlot* Slot = ShowPill ? Cast<UOverlaySlot>(ShowPill->Slot) : nullptr)
	{
		Slot->SetPadding(FMargin(16.f + Left, 16.f, 0.f, 0.f));
	}
	if (UOverlaySlot* Slot = RightStack ? Cast<UOverlaySlot>(RightStack->Slot) : nullptr)
	{
		Slot->SetPadding(FMargin(0.f, 68.f, 14.f + Right, 0.f));
	}
}
