/*
 * Runs the QR scanning screen: shows the search status, judges each scanned text, offers Accept
 * and passes an accepted link to the URL protocols manager. Initialize finds or builds the
 * widgets, binds the buttons and, for the phone scanner, rearranges them into a full-screen camera
 * layout. SetQRTextMessage stores the text in ScannedText, which OnAcceptPressed checks again
 * before handling it. ResetQRDetectionGUI brings the screen back to searching, and
 * BackToMainMenuAction leaves it by one of three routes: phone, desktop viewport or headset menu.
 */
#include "GUI/UserPortal/VornicPortalQRDetected.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/SafeZone.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/GameInstance.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/VornicQRLinkPrompt.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "Kismet/GameplayStatics.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Sound/SoundBase.h"
#include "System/VornicLocalPackage.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Tools/VornicQRDetectionComponent.h"
#include "UObject/UObjectGlobals.h"

namespace VornicPortalQRDetectedImpl
{
	const TCHAR* const DetectedSoundPath = TEXT("/Game/VRKeyboards/Audio/Wav/Accept_WAV.Accept_WAV");

	UVornicUIManager* UIManagerOf(const UUserWidget& Widget)
	{
		UGameInstance* GameInstance = Widget.GetGameInstance();
		return GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr;
	}

	// Null without a UI manager or when the manager has no in-world menu; callers then leave menu
	// state alone.
	AVornicVRMainMenuGUIActor* MenuActorOf(const UUserWidget& Widget)
	{
		const UVornicUIManager* UI = UIManagerOf(Widget);
		return UI ? UI->GetVRGUIActor() : nullptr;
	}

	// Keeps a border's brush (image and shape) and gives it the colour as its tint.
	void TintBorder(UBorder* Border, const FLinearColor& Color)
	{
		if (Border)
		{
			FSlateBrush Brush = Border->Background;
			Brush.TintColor = FSlateColor(Color);
			Border->SetBrush(Brush);
		}
	}
}

const FLinearColor UVornicPortalQRDetected::RefusedColor(1.0f, 0.3f, 0.3f, 1.0f);

bool UVornicPortalQRDetected::Initialize()
{
	const bool bInitialized = Super::Initialize();
	if (WidgetTree && !WidgetTree->RootWidget)
	{
		// A class without a designer layout lays the same widgets out in a plain column.
		UVerticalBox* Column = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), TEXT("QRColumn"));
		WidgetTree->RootWidget = Column;
		QRText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("QRText"));
		StreamingText = WidgetTree->ConstructWidget<UImage>(UImage::StaticClass(), TEXT("StreamingText"));
		AcceptBtn = WidgetTree->ConstructWidget<UButton>(UButton::StaticClass(), TEXT("AcceptBtn"));
		AcceptText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("AcceptText"));
		CloseBtn = WidgetTree->ConstructWidget<UButton>(UButton::StaticClass(), TEXT("CloseBtn"));
		if (Column && AcceptBtn && AcceptText)
		{
			AcceptText->SetText(FText::FromString(VornicNewPortalLoc(TEXT("Accept"), TEXT("Accept"))));
			AcceptBtn->AddChild(AcceptText);
			Column->AddChild(StreamingText);
			Column->AddChild(QRText);
			Column->AddChild(AcceptBtn);
			Column->AddChild(CloseBtn);
		}
	}
	// Both buttons are required: without them nothing below is bound and initialization reports
	// failure. The other widgets are optional, so later methods test them for null before use.
	if (!AcceptBtn || !CloseBtn)
	{
		return false;
	}
	// A dynamic delegate must not hold the same binding twice, so the check keeps a repeated
	// Initialize on the same buttons from adding it again.
	if (!AcceptBtn->OnClicked.IsAlreadyBound(this, &UVornicPortalQRDetected::OnAcceptPressed))
	{
		AcceptBtn->OnClicked.AddDynamic(this, &UVornicPortalQRDetected::OnAcceptPressed);
	}
	if (!CloseBtn->OnClicked.IsAlreadyBound(this, &UVornicPortalQRDetected::OnCloseBtnPressed))
	{
		CloseBtn->OnClicked.AddDynamic(this, &UVornicPortalQRDetected::OnCloseBtnPressed);
	}
	// A sound already set on the widget wins; the asset path is only the fallback. If loading
	// fails the field stays null and scans are silent.
	if (!QRDetectedSound)
	{
		QRDetectedSound = LoadObject<USoundBase>(nullptr, VornicPortalQRDetectedImpl::DetectedSoundPath);
	}
	ShowStatus(VornicNewPortalLoc(TEXT("QrSearching"), TEXT("Searching for a QR code...")));
	SetQRStyling(MAIN_COLOR);
	SetAcceptShown(false);
	if (StreamingText)
	{
		StreamingText->SetVisibility(ESlateVisibility::Collapsed);
	}
	// Comes last because it moves the widgets prepared above, the status text, camera image and
	// both buttons, into a new tree.
	if (UVornicQRDetectionComponent::IsPhoneScanner())
	{
		BuildPhoneLayout();
	}
	return bInitialized;
}

void UVornicPortalQRDetected::NativeConstruct()
{
	Super::NativeConstruct();
	// The in-world menu hosts the screen only for headset users: spawned at the desk, it would take the
	// screen (which the scanner then puts on the menu's panel) off the user's screen.
	UVornicUIManager* UI = VornicPortalQRDetectedImpl::UIManagerOf(*this);
	if (!UVornicQRDetectionComponent::IsPhoneScanner() && UI && UI->IsVRMode())
	{
		UI->GetOrSpawnPortalMainGUIActor();
	}
}

void UVornicPortalQRDetected::NativeDestruct()
{
	// The capture is stopped here too, because the screen can be torn down without its Close
	// button being pressed.
	if (UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetExistingInstance())
	{
		Scanner->StopCapturing(false);
	}
	// The phone scanner does not use the in-world menu, so the lookup is skipped there and no menu
	// state is touched.
	AVornicVRMainMenuGUIActor* Menu = UVornicQRDetectionComponent::IsPhoneScanner() ? nullptr : VornicPortalQRDetectedImpl::MenuActorOf(*this);
	if (Menu)
	{
		ResetQRDetectionGUI(false);
		Menu->ResetHoveredGUITransform();
	}
	Super::NativeDestruct();
}

void UVornicPortalQRDetected::ShowStatus(const FString& Text)
{
	if (QRText)
	{
		QRText->SetText(FText::FromString(Text));
	}
}

FString UVornicPortalQRDetected::GetStatusText() const
{
	return QRText ? QRText->GetText().ToString() : FString();
}

void UVornicPortalQRDetected::SetAcceptShown(bool bShown)
{
	if (AcceptBtn)
	{
		AcceptBtn->SetVisibility(bShown ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

bool UVornicPortalQRDetected::IsAcceptShown() const
{
	// The button's own visibility is the only record of this state, so there is no second flag to
	// keep in step. A missing button counts as not shown.
	return AcceptBtn && AcceptBtn->GetVisibility() == ESlateVisibility::Visible;
}

void UVornicPortalQRDetected::SetQRTextMessage(const FString& Text, bool bValid)
{
	// A refused text still replaces the previous one, so OnAcceptPressed cannot act on an older,
	// accepted link. The return comes before the sound, so a refusal gives only the message and
	// the red colour.
	if (bLocalPackageOnly && !VornicLocalPackage::IsLocalPackageLink(Text))
	{
		ScannedText = Text;
		SetAcceptShown(false);
		ShowStatus(VornicNewPortalLoc(TEXT("QrScanNotLocalPackage"), TEXT("This QR code is not a computer address. Scan the QR code shown in Vornic Tessary.")));
		SetQRStyling(RefusedColor);
		return;
	}
	// With bShowQRText the raw text is displayed and this method does not offer Accept. Otherwise
	// Accept appears for a valid code and CheckQRText turns the text into a prompt.
	if (bValid && !bShowQRText)
	{
		SetAcceptShown(true);
	}
	ScannedText = Text;
	if (bShowQRText)
	{
		ShowStatus(Text);
	}
	else
	{
		CheckQRText(Text);
	}
	if (QRDetectedSound)
	{
		UGameplayStatics::PlaySound2D(this, QRDetectedSound, 1.f, 1.f, 0.f);
	}
}

void UVornicPortalQRDetected::CheckQRText(const FString& Text)
{
	if (QRText)
	{
		ShowStatus(VornicQRLinkPrompt::PromptFor(Text));
	}
}

void UVornicPortalQRDetected::SetQRStyling(FLinearColor Color)
{
	using namespace VornicPortalQRDetectedImpl;
	// StatusColor keeps the last colour applied, whichever of the parts below exist. The fallback
	// column has no borders, and only the phone layout creates the pill and the bars, so each part
	// is tested first.
	StatusColor = Color;
	if (PhoneStatusPill)
	{
		// Only the outline, 3 units wide, takes the colour. The fill stays black at 0.55 opacity,
		// which keeps the white status text readable over the camera image.
		PhoneStatusPill->SetBrush(FVornicNewPortalStyle::RoundedBox(FLinearColor(0.f, 0.f, 0.f, 0.55f), 22.f, Color, 3.f));
	}
	for (UBorder* Bar : PhoneCornerBars)
	{
		if (Bar)
		{
			Bar->SetBrush(FVornicNewPortalStyle::RoundedBox(Color, 4.f));
		}
	}
	TintBorder(QRTextBoarder, Color);
	TintBorder(CloseButtonBorder, Color);
	TintBorder(CornersBoarder, Color);
	if (AcceptText)
	{
		AcceptText->SetColorAndOpacity(FSlateColor(Color));
	}
}

// Puts back the state Initialize sets up: searching text, no Accept, main colour. bHoveredWithHMD
// reaches only the in-world menu; on the phone or without that menu it has no effect.
void UVornicPortalQRDetected::ResetQRDetectionGUI(bool bHoveredWithHMD)
{
	if (AVornicVRMainMenuGUIActor* Menu = UVornicQRDetectionComponent::IsPhoneScanner() ? nullptr : VornicPortalQRDetectedImpl::MenuActorOf(*this))
	{
		// While the screen waits for a code the menu follows the head only when asked.
		Menu->SetIsHoveredWithHMD(bHoveredWithHMD);
	}
	ShowStatus(VornicNewPortalLoc(TEXT("QrSearching"), TEXT("Searching for a QR code...")));
	SetAcceptShown(false);
	SetQRStyling(MAIN_COLOR);
}

void UVornicPortalQRDetected::SetLocalPackageOnly(bool bInLocalPackageOnly)
{
	// May be called before or after the phone layout exists: ApplyPhoneHint does nothing while
	// PhoneHint is null, and BuildPhoneLayout applies the stored mode once it has made the label.
	bLocalPackageOnly = bInLocalPackageOnly;
	ApplyPhoneHint();
}

void UVornicPortalQRDetected::ApplyPhoneHint()
{
	if (PhoneHint)
	{
		PhoneHint->SetText(FText::FromString(bLocalPackageOnly
				? VornicNewPortalLoc(TEXT("QrScanHint"), TEXT("Point your device at the QR code shown in Vornic Tessary."))
				: VornicNewPortalLoc(TEXT("QrScanHintAnyLink"), TEXT("Point the camera at a Vornic QR code."))));
	}
}

void UVornicPortalQRDetected::SetStreamingVisibility(ESlateVisibility InVisibility)
{
	// StreamingText is an image, and it and the corner frame replace each other. Only Visible
	// hides the frame; any other value, such as Collapsed, brings it back.
	if (StreamingText)
	{
		StreamingText->SetVisibility(InVisibility);
	}
	if (CornersBoarder)
	{
		CornersBoarder->SetVisibility(InVisibility == ESlateVisibility::Visible ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
}

void UVornicPortalQRDetected::ShowBox(const FString& Title, const FString& Message)
{
	UVornicUIManager* UI = VornicPortalQRDetectedImpl::UIManagerOf(*this);
	// With no manager there is no box to close, so the reset its buttons would trigger happens at
	// once.
	if (!UI)
	{
		ResetQRDetectionGUI(true);
		return;
	}
	FMessageCallbacks Callbacks;
	// The box can outlive this screen, so the callbacks hold a weak pointer and do nothing once
	// the widget is gone.
	TWeakObjectPtr<UVornicPortalQRDetected> WeakThis(this);
	auto Reset = [WeakThis]()
	{
		if (UVornicPortalQRDetected* Self = WeakThis.Get())
		{
			Self->ResetQRDetectionGUI(true);
		}
	};
	// Confirm and cancel lead to the same reset: either way the searching text returns and Accept
	// is hidden until another code is read.
	Callbacks.OnConfirm.AddLambda(Reset);
	Callbacks.OnCancel.AddLambda(Reset);
	UI->ShowMessage(Title, Message, Callbacks, false, TEXT("OK"), TEXT("Cancel"));
}

void UVornicPortalQRDetected::OnAcceptPressed()
{
	UGameInstance* GameInstance = GetGameInstance();
	UVornicURLProtocolsManager* Links = GameInstance ? GameInstance->GetSubsystem<UVornicURLProtocolsManager>() : nullptr;
	// In local-package-only mode nothing but a computer's address is taken, also from a script.
	if (!Links || !UVornicURLProtocolsManager::IsLinkSupported(ScannedText) || (bLocalPackageOnly && !VornicLocalPackage::IsLocalPackageLink(ScannedText)))
	{
		ShowBox(TEXT("LinkNotSupportedTitle"), TEXT("LinkNotSupportedMessage"));
		return;
	}
	const FHandleURLResult Result = Links->HandleURL(ScannedText);
	// A failure opens a box in every case, with default keys for whatever is empty. A success
	// opens one only if both texts are filled: a title without a message shows nothing.
	if (!Result.bSuccess || (!Result.Title.IsEmpty() && !Result.Message.IsEmpty()))
	{
		ShowBox(Result.Title.IsEmpty() ? FString(TEXT("ErrorHandlingLinkTitle")) : Result.Title,
			Result.Message.IsEmpty() ? FString(TEXT("ErrorHandlingLinkMessage")) : Result.Message);
	}
	// Does not depend on bSuccess: a handled link leaves the screen even when a box was just
	// opened.
	if (Result.bHandled)
	{
		BackToMainMenuAction();
	}
}

void UVornicPortalQRDetected::OnCloseBtnPressed()
{
	// On the desktop the screen stands in the viewport: it leaves from there as well.
	if (UVornicQRDetectionComponent::IsPhoneScanner() || VornicPortalQRDetectedImpl::MenuActorOf(*this) || IsInViewport())
	{
		// With a scanner alive the press is handed to it. The screen calls BackToMainMenuAction
		// itself only when there is no scanner to stop.
		if (UVornicQRDetectionComponent* Scanner = UVornicQRDetectionComponent::GetExistingInstance())
		{
			Scanner->StopCapturing(true);
		}
		else
		{
			BackToMainMenuAction();
		}
	}
}

void UVornicPortalQRDetected::BackToMainMenuAction()
{
	using namespace VornicPortalQRDetectedImpl;
	// This route has no menu and no overlay to undo, so the screen just resets and removes itself,
	// leaving bRestorePortalOnExit as it was.
	if (UVornicQRDetectionComponent::IsPhoneScanner())
	{
		ResetQRDetectionGUI(false);
		RemoveFromParent();
		return;
	}
	AVornicVRMainMenuGUIActor* Menu = MenuActorOf(*this);
	if (!Menu)
	{
		// Without the headset menu the scanner shows the screen in the viewport (a scan at the desk):
		// leaving takes it off from there, or its Close button would leave the user stuck on it.
		ResetQRDetectionGUI(false);
		bRestorePortalOnExit = true;
		RemoveFromParent();
		return;
	}
	Menu->CloseHoverMenu();
	// A false bRestorePortalOnExit holds for one exit: the portal is not shown this time, and the
	// flag goes back to true right after for the next use.
	if (bRestorePortalOnExit)
	{
		Menu->ShowPortalWidget();
	}
	bRestorePortalOnExit = true;
	if (UVornicUIManager* UI = UIManagerOf(*this))
	{
		UI->RemoveOverlay(this);
	}
	RemoveFromParent();
	ResetQRDetectionGUI(false);
	Menu->bShowingQRResult = false;
	Menu->ResetHoveredGUITransform();
}

void UVornicPortalQRDetected::BuildPhoneLayout()
{
	if (bPhoneLayoutBuilt || !WidgetTree)
	{
		return;
	}
	// Set before anything is built, so a second call returns early even if a construction below
	// fails.
	bPhoneLayoutBuilt = true;
	UBorder* Backdrop = WidgetTree->ConstructWidget<UBorder>(UBorder::StaticClass(), TEXT("PhoneBackdrop"));
	UOverlay* Screen = WidgetTree->ConstructWidget<UOverlay>(UOverlay::StaticClass(), TEXT("PhoneScreen"));
	UCanvasPanel* Clip = WidgetTree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass(), TEXT("PhoneCameraClip"));
	USafeZone* Safe = WidgetTree->ConstructWidget<USafeZone>(USafeZone::StaticClass(), TEXT("PhoneSafeZone"));
	UOverlay* Hud = WidgetTree->ConstructWidget<UOverlay>(UOverlay::StaticClass(), TEXT("PhoneHud"));
	if (!Backdrop || !Screen || !Clip || !Safe || !Hud)
	{
		return;
	}
	Backdrop->SetBrush(FVornicNewPortalStyle::Plain(FLinearColor::Black));
	Backdrop->SetPadding(FMargin(0.f));
	// The old root is replaced here. What the earlier layout still contributes is moved over piece
	// by piece below: camera image, Close, status text and Accept.
	WidgetTree->RootWidget = Backdrop;
	Backdrop->AddChild(Screen);
	if (StreamingText)
	{
		StreamingText->RemoveFromParent();
		StreamingText->SetColorAndOpacity(FLinearColor::White);
		if (UCanvasPanelSlot* Slot = Clip->AddChildToCanvas(StreamingText))
		{
			// The anchors reach 9% past each edge and the offsets are zero, so the image measures
			// 118% of the canvas. On a canvas 1000 units wide it runs from -90 to 1090, which is
			// 1180 units.
			Slot->SetAnchors(FAnchors(-0.09f, -0.09f, 1.09f, 1.09f));
			Slot->SetOffsets(FMargin(0.f));
			Slot->SetAlignment(FVector2D(0.0, 0.0));
		}
	}
	// Overlay children draw in the order they are added, so the camera image must go in before the
	// safe zone that carries the HUD.
	UVornicNewPortalWidget::AddTo(Screen, Clip);
	UVornicNewPortalWidget::AddTo(Screen, Safe);
	Safe->AddChild(Hud);
	PhoneCornerBars.Reset();
	// Both arrays are read by the same Corner index: 0 is left top, 1 left bottom, 2 right top, 3
	// right bottom. Each corner gets a 120 by 8 and an 8 by 120 bar aligned to the same point,
	// which together form an L.
	const EHorizontalAlignment Sides[] = {HAlign_Left, HAlign_Left, HAlign_Right, HAlign_Right};
	const EVerticalAlignment Ends[] = {VAlign_Top, VAlign_Bottom, VAlign_Top, VAlign_Bottom};
	for (int32 Corner = 0; Corner < 4; ++Corner)
	{
		for (const FVector2D Size : {FVector2D(120.0, 8.0), FVector2D(8.0, 120.0)})
		{
			USizeBox* Box = WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), NAME_None);
			UBorder* Bar = WidgetTree->ConstructWidget<UBorder>(UBorder::StaticClass(), NAME_None);
			if (!Box || !Bar)
			{
				continue;
			}
			Box->SetWidthOverride(Size.X);
			Box->SetHeightOverride(Size.Y);
			Bar->SetBrush(FVornicNewPortalStyle::RoundedBox(MAIN_COLOR, 4.f));
			// The bars are decoration and must not catch touches.
			Bar->SetVisibility(ESlateVisibility::HitTestInvisible);
			Box->AddChild(Bar);
			UVornicNewPortalWidget::AddTo(Hud, Box, Sides[Corner], Ends[Corner], FMargin(22.f));
			// Kept so SetQRStyling can recolour the bar later.
			PhoneCornerBars.Add(Bar);
		}
	}
	UBorder* TitlePill = WidgetTree->ConstructWidget<UBorder>(UBorder::StaticClass(), TEXT("PhoneTitlePill"));
	UVerticalBox* TitleColumn = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), TEXT("PhoneTitleColumn"));
	UTextBlock* Title = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("PhoneTitle"));
	PhoneHint = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("PhoneHint"));
	if (TitlePill && TitleColumn && Title && PhoneHint)
	{
		TitlePill->SetBrush(FVornicNewPortalStyle::RoundedBox(FLinearColor(0.f, 0.f, 0.f, 0.55f), 22.f));
		TitlePill->SetPadding(FMargin(28.f, 16.f, 28.f, 16.f));
		TitlePill->AddChild(TitleColumn);
		Title->SetText(FText::FromString(VornicNewPortalLoc(TEXT("ScanQRCode"), TEXT("Scan QR code"))));
		Title->SetFont(FVornicNewPortalStyle::HeadingFont(30.f));
		Title->SetColorAndOpacity(FSlateColor(FLinearColor::White));
		PhoneHint->SetFont(FVornicNewPortalStyle::Font(20.f, TEXT("Regular")));
		PhoneHint->SetColorAndOpacity(FSlateColor(FLinearColor(0.85f, 0.86f, 0.88f, 1.f)));
		UVornicNewPortalWidget::AddTo(TitleColumn, Title);
		UVornicNewPortalWidget::AddTo(TitleColumn, PhoneHint, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f, 0.f, 0.f));
		// The right margin of 200 keeps the title clear of the Close button, which takes 104 plus
		// its own margin of 60, 164 in total, leaving 36 units between them.
		UVornicNewPortalWidget::AddTo(Hud, TitlePill, HAlign_Left, VAlign_Top, FMargin(64.f, 56.f, 200.f, 0.f));
		ApplyPhoneHint();
	}
	if (CloseBtn)
	{
		if (USizeBox* CloseSize = WidgetTree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), TEXT("PhoneCloseSize")))
		{
			CloseBtn->RemoveFromParent();
			CloseSize->SetWidthOverride(104.f);
			CloseSize->SetHeightOverride(104.f);
			CloseSize->AddChild(CloseBtn);
			UVornicNewPortalWidget::AddTo(Hud, CloseSize, HAlign_Right, VAlign_Top, FMargin(0.f, 50.f, 60.f, 0.f));
		}
	}
	UHorizontalBox* Footer = WidgetTree->ConstructWidget<UHorizontalBox>(UHorizontalBox::StaticClass(), TEXT("PhoneFooter"));
	PhoneStatusPill = WidgetTree->ConstructWidget<UBorder>(UBorder::StaticClass(), TEXT("PhoneStatusPill"));
	if (Footer && PhoneStatusPill)
	{
		UVornicNewPortalWidget::AddTo(Hud, Footer, HAlign_Fill, VAlign_Bottom, FMargin(64.f, 0.f, 64.f, 56.f));
		// Starts in MAIN_COLOR by itself, because Initialize runs SetQRStyling before this pill
		// exists.
		PhoneStatusPill->SetBrush(FVornicNewPortalStyle::RoundedBox(FLinearColor(0.f, 0.f, 0.f, 0.55f), 22.f, MAIN_COLOR, 3.f));
		PhoneStatusPill->SetPadding(FMargin(28.f, 18.f, 28.f, 18.f));
		PhoneStatusPill->SetHorizontalAlignment(HAlign_Center);
		PhoneStatusPill->SetVerticalAlignment(VAlign_Center);
		UVornicNewPortalWidget::AddTo(Footer, PhoneStatusPill, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		if (QRText)
		{
			QRText->RemoveFromParent();
			QRText->SetFont(FVornicNewPortalStyle::Font(24.f, TEXT("Regular")));
			QRText->SetColorAndOpacity(FSlateColor(FLinearColor::White));
			QRText->SetJustification(ETextJustify::Center);
			QRText->SetAutoWrapText(true);
			PhoneStatusPill->AddChild(QRText);
		}
		if (AcceptBtn)
		{
			// While SetAcceptShown keeps the button collapsed it takes no room in the footer. Once
			// shown, the left margin of 20 separates it from the pill.
			AcceptBtn->RemoveFromParent();
			UVornicNewPortalWidget::AddTo(Footer, AcceptBtn, HAlign_Fill, VAlign_Fill, FMargin(20.f, 0.f, 0.f, 0.f));
		}
	}
}
