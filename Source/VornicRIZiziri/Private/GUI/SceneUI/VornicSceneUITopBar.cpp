/*
 * Builds a bar 56 high: hide button and logo on the left, a drag stretch in the middle, and the
 * mode menu, speed slider, navigation buttons, collaboration group and window buttons on the
 * right. The show flags are read in BuildLayout, so they must be set before it. The Handle methods
 * react to the user and broadcast real changes; the Set methods take state from outside and
 * refresh the look without a broadcast, so a listener may call them without starting a loop.
 * NavMode and bNavModesVisible together decide what ApplyNavModeStyles shows.
 */
#include "GUI/SceneUI/VornicSceneUITopBar.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/Image.h"
#include "Components/Spacer.h"
#include "GUI/SceneUI/VornicSceneUICollabBar.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Engine/Texture2D.h"
#include "Input/Events.h"

void UVornicSceneUITopBar::BuildLayout()
{
	USizeBox* Root = NewWidget<USizeBox>(TEXT("SceneUITopBar"));
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	UBorder* Fill = NewWidget<UBorder>(TEXT("SceneUITopBarFill"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	// Checked together before RootWidget is set, so a failure leaves no half-built bar behind.
	if (!Root || !Layers || !Fill || !Row)
	{
		return;
	}
	Root->SetHeightOverride(56.f);
	WidgetTree->RootWidget = Root;
	Root->AddChild(Layers);
	Fill->SetBrush(FVornicNewPortalStyle::Plain(FVornicNewPortalStyle::Chrome()));
	// The 1 at the bottom keeps the row clear of the hairline, which shares the overlay and is
	// added after the fill so that it draws on top.
	Fill->SetPadding(FMargin(14.f, 0.f, 14.f, 1.f));
	AddTo(Layers, Fill, HAlign_Fill, VAlign_Fill);
	// The bar's bottom hairline.
	AddTo(Layers, NewHorizontalRule(0.08f), HAlign_Fill, VAlign_Bottom);
	Fill->AddChild(Row);

	// Can return null, so each caller checks before binding or adding the button. Name becomes the
	// object name and must be unique within the bar.
	auto MakeButton = [this](const TCHAR* Name, const TCHAR* Glyph, float Size, const FString& Tooltip)
	{
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
		if (Button)
		{
			Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Ghost, Size, 18.f, Tooltip);
		}
		return Button;
	};
	// The click handlers capture this weak pointer and test it again when they run, so they
	// neither keep the bar alive nor touch it once it is gone.
	TWeakObjectPtr<UVornicSceneUITopBar> WeakThis(this);

	// Left: the hide button.
	HideButton = MakeButton(TEXT("SceneUIHideButton"), TEXT("chevron-left"), 34.f, VornicNewPortalLoc(TEXT("HideUI"), TEXT("Hide UI")));
	if (HideButton)
	{
		HideButton->OnClicked.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicSceneUITopBar* Self = WeakThis.Get())
			{
				Self->OnHideUIClicked.Broadcast();
			}
		});
		AddTo(Row, HideButton, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
	}
	// The edition's logo, 30 high at its own proportions.
	if (UImage* LogoImage = NewBrandedLogo(30.f, TEXT("SceneUITopBarLogo")))
	{
		AddTo(Row, LogoImage, HAlign_Fill, VAlign_Center);
		LogoWidget = LogoImage;
	}

	// The drag stretch.
	if (USpacer* Stretch = NewWidget<USpacer>(TEXT("SceneUITopBarDrag")))
	{
		Stretch->SetSize(FVector2D(1.0, 1.0));
		// Takes up the width left between the logo and the right-hand group. IsInDragRegion later
		// tests the pointer against this spacer.
		AddTo(Row, Stretch, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		DragRegion = Stretch;
	}

	// Right: the mode menu, the speed group, the navigation modes and the collaboration group.
	UHorizontalBox* Right = NewWidget<UHorizontalBox>(nullptr);
	if (Right && bShowModeMenu)
	{
		ModeMenuButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("SceneUIModeMenuButton"));
		if (ModeMenuButton)
		{
			// Uses the mode known at build time, so a mode set earlier shows at once.
			// SetActiveInteractionMode repeats this Configure call with the same sizes; change
			// both together.
			const FString Label = UVornicSceneUIModeDock::ModeLabel(ActiveInteractionMode);
			ModeMenuButton->Configure(UVornicSceneUIModeDock::ModeIcon(ActiveInteractionMode), EVornicNewPortalIconButtonVariant::Outlined, 34.f, 18.f, Label);
			FVornicTourAnchors::Register(VornicTourAnchor::SceneModes, ModeMenuButton);
			ModeMenuButton->OnClicked.AddWeakLambda(this, [WeakThis]()
			{
				if (UVornicSceneUITopBar* Self = WeakThis.Get())
				{
					Self->OnModeMenuClicked.Broadcast();
				}
			});
			AddTo(Right, ModeMenuButton, HAlign_Fill, VAlign_Center);
		}
		ModeMenuDivider = NewDivider(1.f, 22.f, 0.07f);
		AddTo(Right, ModeMenuDivider, HAlign_Fill, VAlign_Center, FMargin(8.f, 0.f, 6.f, 0.f));
	}
	UHorizontalBox* Speed = NewWidget<UHorizontalBox>(TEXT("SceneUISpeedGroup"));
	USizeBox* SliderBox = NewWidget<USizeBox>(nullptr);
	SpeedSlider = CreateWidget<UVornicSceneUISlider>(this, UVornicSceneUISlider::StaticClass(), TEXT("SceneUISpeedSlider"));
	// SpeedGroup is set only when all four parts exist, so a non-null SpeedGroup means a complete
	// group that ApplyNavModeStyles can show or hide.
	if (Right && Speed && SliderBox && SpeedSlider)
	{
		AddTo(Speed, NewIcon(TEXT("turtle"), 16.f, FVornicNewPortalStyle::Text5()), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 7.f, 0.f));
		SliderBox->SetWidthOverride(72.f);
		// The range 0 to 2 stands for three steps, starting at the current NavSpeed. The slider
		// may report values in between, which HandleSpeedSliderChanged rounds.
		SpeedSlider->Configure(TEXT("Nav.Speed"), FString(), 0.f, 2.f, float(NavSpeed), TEXT("%"));
		SpeedSlider->OnValueChanged.AddWeakLambda(this, [WeakThis](FName, float Value)
		{
			if (UVornicSceneUITopBar* Self = WeakThis.Get())
			{
				Self->HandleSpeedSliderChanged(Value);
			}
		});
		SliderBox->AddChild(SpeedSlider);
		AddTo(Speed, SliderBox, HAlign_Fill, VAlign_Center);
		AddTo(Speed, NewIcon(TEXT("rabbit"), 16.f, FVornicNewPortalStyle::Text5()), HAlign_Fill, VAlign_Center, FMargin(7.f, 0.f, 0.f, 0.f));
		FVornicTourAnchors::Register(VornicTourAnchor::SceneSpeed, Speed);
		AddTo(Right, Speed, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		SpeedGroup = Speed;
	}
	UBorder* Plate = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 11.f, FLinearColor::Transparent, 0.f, FMargin(3.f), TEXT("SceneUINavModes"));
	UHorizontalBox* Modes = NewWidget<UHorizontalBox>(nullptr);
	if (Right && Plate && Modes)
	{
		Plate->AddChild(Modes);
		// Field points to the member that keeps the button, which lets one loop fill four
		// different members. The table is local, so these pointers are used only during this call.
		struct FNavEntry
		{
			const TCHAR* Name;
			const TCHAR* Glyph;
			const TCHAR* Key;
			EVornicSceneUINavMode Mode;
			UVornicNewPortalIconButton** Field;
		};
		const FNavEntry Entries[] = {
			{TEXT("SceneUINavWalking"), TEXT("footprints"), TEXT("Walking"), EVornicSceneUINavMode::Walking, &WalkButton},
			{TEXT("SceneUINavFlying"), TEXT("plane"), TEXT("Flying"), EVornicSceneUINavMode::Flying, &FlyButton},
			{TEXT("SceneUINavExplore"), TEXT("mouse-left"), TEXT("Explore"), EVornicSceneUINavMode::Explore, &ExploreButton},
			{TEXT("SceneUINavMechanical"), TEXT("drone"), TEXT("Mechanical"), EVornicSceneUINavMode::Mechanical, &MechButton},
		};
		for (const FNavEntry& Entry : Entries)
		{
			// Skipping the entry leaves ExploreButton null, which ApplyNavModeStyles takes as the
			// sign to light Walking for Explore mode.
			if (Entry.Mode == EVornicSceneUINavMode::Explore && !bShowExplore)
			{
				continue;
			}
			UVornicNewPortalIconButton* Button = MakeButton(Entry.Name, Entry.Glyph, 32.f, VornicNewPortalLoc(Entry.Key, Entry.Key));
			if (!Button)
			{
				continue;
			}
			*Entry.Field = Button;
			const EVornicSceneUINavMode Mode = Entry.Mode;
			Button->OnClicked.AddWeakLambda(this, [WeakThis, Mode]()
			{
				if (UVornicSceneUITopBar* Self = WeakThis.Get())
				{
					Self->HandleNavButtonClicked(Mode);
				}
			});
			// Each button except Mechanical is followed by a gap of 3, so Mechanical has to stay
			// the last entry for the plate's padding to look even.
			AddTo(Modes, Button, HAlign_Fill, VAlign_Center,
				Mode == EVornicSceneUINavMode::Mechanical ? FMargin(0.f) : FMargin(0.f, 0.f, 3.f, 0.f));
		}
		FVornicTourAnchors::Register(VornicTourAnchor::SceneNavModes, Plate);
		AddTo(Right, Plate, HAlign_Fill, VAlign_Center);
		NavModesPlate = Plate;
	}
	if (Right && bShowCollab)
	{
		UHorizontalBox* CollabGroup = NewWidget<UHorizontalBox>(TEXT("SceneUICollabGroup"));
		CollabBar = CreateWidget<UVornicSceneUICollabBar>(this, UVornicSceneUICollabBar::StaticClass(), TEXT("SceneUITopBarCollab"));
		if (CollabGroup && CollabBar)
		{
			// The divider sits inside CollabGroup, so hiding the group hides it too and leaves no
			// stray line in the bar.
			AddTo(CollabGroup, NewDivider(1.f, 22.f, 0.07f), HAlign_Fill, VAlign_Center, FMargin(8.f, 0.f, 6.f, 0.f));
			CollabBar->bHorizontal = true;
			CollabBar->SetMetrics(34.f, false);
			AddTo(CollabGroup, CollabBar, HAlign_Fill, VAlign_Center);
			CollabBar->Group = CollabGroup;
			CollabBar->SetGroupVisible(false);
			AddTo(Right, CollabGroup, HAlign_Fill, VAlign_Center);
		}
	}
	// The window buttons, on a desktop: made with the bar, they show (with their divider) only while
	// the window has no title bar of the system's, which a switch to full screen can change.
	if (Right && !FVornicNewPortalStyle::IsMobilePlatform())
	{
		USizeBox* Divider = NewDivider(1.f, 22.f, 0.07f);
		AddTo(Right, Divider, HAlign_Fill, VAlign_Center, FMargin(8.f, 0.f, 6.f, 0.f));
		FVornicNewPortalWindowChrome::ShowWithoutOSTitleBar(Divider, ESlateVisibility::HitTestInvisible);
		WindowControls = CreateWidget<UVornicNewPortalWindowControls>(this, UVornicNewPortalWindowControls::StaticClass(), TEXT("SceneUIWindowControls"));
		if (WindowControls)
		{
			// The bar only passes the close request on; whoever listens to OnWindowCloseRequested
			// decides what happens.
			WindowControls->OnCloseRequested.AddWeakLambda(this, [WeakThis]()
			{
				if (UVornicSceneUITopBar* Self = WeakThis.Get())
				{
					Self->OnWindowCloseRequested.Broadcast();
				}
			});
			AddTo(Right, WindowControls, HAlign_Fill, VAlign_Center);
		}
	}
	if (Right)
	{
		// Added after the stretch, which puts the group at the right end. It goes in even when
		// some of its parts were left out.
		AddTo(Row, Right, HAlign_Fill, VAlign_Center);
	}
	// Applies a flag set before the layout existed: SetNavModesVisible returns early for an
	// unchanged value, so repeating that call later would not do it. Widgets that were not made
	// are null and skipped.
	for (UWidget* Plate : {NavModesPlate, ModeMenuDivider})
	{
		if (Plate)
		{
			Plate->SetVisibility(bNavModesVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		}
	}
	// Has to come last, since it needs the buttons and SpeedGroup in place.
	ApplyNavModeStyles();
}

// Clicking the current mode does nothing, so listeners hear only of real changes. The state and
// look are updated before the broadcast, so a listener that answers with SetNavMode has the last
// word.
void UVornicSceneUITopBar::HandleNavButtonClicked(EVornicSceneUINavMode Mode)
{
	if (Mode == NavMode)
	{
		return;
	}
	NavMode = Mode;
	ApplyNavModeStyles();
	OnNavModeChanged.Broadcast(Mode);
}

void UVornicSceneUITopBar::SetNavMode(EVornicSceneUINavMode Mode)
{
	NavMode = Mode;
	ApplyNavModeStyles();
}

void UVornicSceneUITopBar::SetNavSpeed(int32 Step)
{
	// Values outside the three steps are pulled in: 5 becomes 2 and -1 becomes 0. Before the
	// layout exists the step is only stored, and BuildLayout passes it to the slider.
	NavSpeed = FMath::Clamp(Step, 0, 2);
	SetSliderQuietly(float(NavSpeed));
}

void UVornicSceneUITopBar::SetNavModesVisible(bool bVisible)
{
	if (bVisible == bNavModesVisible)
	{
		return;
	}
	bNavModesVisible = bVisible;
	for (UWidget* Plate : {NavModesPlate, ModeMenuDivider})
	{
		if (Plate)
		{
			Plate->SetVisibility(bVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		}
	}
	// The speed group is not in the loop above because it also depends on NavMode; this call
	// settles it from both.
	ApplyNavModeStyles();
}

// Safe to call before the layout is built, when the members are null. The speed group shows only
// while the navigation modes are visible and the mode is not Mechanical.
void UVornicSceneUITopBar::ApplyNavModeStyles()
{
	if (WalkButton)
	{
		// Without an Explore button, Walking stands in for it.
		WalkButton->SetActive(NavMode == EVornicSceneUINavMode::Walking || (NavMode == EVornicSceneUINavMode::Explore && !ExploreButton));
	}
	if (FlyButton)
	{
		FlyButton->SetActive(NavMode == EVornicSceneUINavMode::Flying);
	}
	if (ExploreButton)
	{
		ExploreButton->SetActive(NavMode == EVornicSceneUINavMode::Explore);
	}
	if (MechButton)
	{
		MechButton->SetActive(NavMode == EVornicSceneUINavMode::Mechanical);
	}
	if (SpeedGroup)
	{
		SpeedGroup->SetVisibility(NavMode == EVornicSceneUINavMode::Mechanical || !bNavModesVisible ? ESlateVisibility::Collapsed
																									  : ESlateVisibility::Visible);
	}
}

void UVornicSceneUITopBar::HandleSpeedSliderChanged(float Value)
{
	// Rounds to the nearest step: 1.4 gives 1 and 1.5 gives 2. Movement that stays within one step
	// changes nothing and is not broadcast.
	const int32 Step = FMath::Clamp(FMath::FloorToInt(Value + 0.5f), 0, 2);
	if (Step != NavSpeed)
	{
		NavSpeed = Step;
		OnNavSpeedChanged.Broadcast(Step);
	}
	// Runs even when the step is unchanged: a handle dragged from 1 to 1.3 has to go back to 1.
	SetSliderQuietly(float(Step));
}

// Shared by SetNavSpeed and the snap after a drag. A change event raised here would lead back into
// HandleSpeedSliderChanged, hence the false passed to SetValue.
void UVornicSceneUITopBar::SetSliderQuietly(float Value)
{
	if (SpeedSlider)
	{
		SpeedSlider->SetValue(Value, false);
	}
}

bool UVornicSceneUITopBar::IsInDragRegion(const FPointerEvent& Event) const
{
	if (!DragRegion)
	{
		return false;
	}
	// The pointer is converted into the spacer's own space, so window position and UI scale drop
	// out, and the edges count as inside. The geometry is cached from an earlier layout pass, so
	// the answer means something only once the bar has been on screen.
	const FGeometry& Geometry = DragRegion->GetCachedGeometry();
	const FVector2D Local = Geometry.AbsoluteToLocal(Event.GetScreenSpacePosition());
	const FVector2D Size = Geometry.GetLocalSize();
	return Local.X >= 0.0 && Local.Y >= 0.0 && Local.X <= Size.X && Local.Y <= Size.Y;
}

void UVornicSceneUITopBar::SetActiveInteractionMode(EVornicSceneUIInteractionMode Mode)
{
	if (Mode == ActiveInteractionMode)
	{
		return;
	}
	// Stored even without a menu button, so that a later BuildLayout picks up the right icon and
	// label.
	ActiveInteractionMode = Mode;
	if (ModeMenuButton)
	{
		const FString Label = UVornicSceneUIModeDock::ModeLabel(Mode);
		ModeMenuButton->Configure(UVornicSceneUIModeDock::ModeIcon(Mode), EVornicNewPortalIconButtonVariant::Outlined, 34.f, 18.f, Label);
	}
}

// Null until BuildLayout has made the button, and still null afterwards when bShowModeMenu is off.
UWidget* UVornicSceneUITopBar::GetModeMenuButtonWidget() const
{
	return ModeMenuButton;
}
