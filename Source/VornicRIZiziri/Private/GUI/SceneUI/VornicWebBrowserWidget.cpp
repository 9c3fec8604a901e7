/*
 * Ties the browser in the widget design to its address bar, buttons and on-screen keyboard, and to
 * the panel actor that owns it. Authored HTML waits in PendingHtml until the native view exists; a
 * load that finishes while it waits triggers the handover, and later loads are announced through
 * OnPageLoaded. Closing either takes a full-screen page off the viewport or has the owning actor
 * destroy itself on the next tick.
 */
#include "GUI/SceneUI/VornicWebBrowserWidget.h"

#include "Blueprint/WidgetTree.h"
#include "Characters/VornicController.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ScaleBox.h"
#include "Components/ScaleBoxSlot.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "GUI/VornicTextBoxWidget.h"
#include "GUI/VornicWebBrowser.h"
#include "Managers/VornicHardwareManager.h"
#include "System/VornicViveFieldKeyboard.h"
#include "TimerManager.h"

UVornicWebBrowserWidget::UVornicWebBrowserWidget()
{
	SetIsFocusable(true);
}

void UVornicWebBrowserWidget::SetWebBrowserOwner(AVornicWebBrowserGUIActor* Owner)
{
	WebBrowserOwner = Owner;
}

// The base class returns true only on the run that really initialises the widget, so a repeated
// call merely sets the browser options again and does not wrap the root twice.
bool UVornicWebBrowserWidget::Initialize()
{
	const bool bResult = Super::Initialize();
	if (VornicWebBrowser_0)
	{
		// Only the interception is switched on: the browser layer has no second creation option after
		// it (its only other switch, transparency, is the page's own), so there is nothing more to set.
		VornicWebBrowser_0->bInterceptLoadRequests = true;
		VornicWebBrowser_0->OnLoadCompleted.BindUObject(this, &UVornicWebBrowserWidget::HandleBrowserLoaded);
	}
	if (bResult && WidgetTree && WidgetTree->RootWidget && !RasterScaleBox)
	{
		// The page keeps its layout size whatever raster scale the panel draws it at.
		UWidget* OldRoot = WidgetTree->RootWidget;
		// The box becomes the new root and takes the old root as its child. This has to happen
		// before the Slate widget is built, since building starts from RootWidget.
		RasterScaleBox = WidgetTree->ConstructWidget<UScaleBox>(UScaleBox::StaticClass(), TEXT("RasterScaleBox"));
		RasterScaleBox->SetStretch(EStretch::UserSpecified);
		WidgetTree->RootWidget = RasterScaleBox;
		if (UScaleBoxSlot* Slot = Cast<UScaleBoxSlot>(RasterScaleBox->SetContent(OldRoot)))
		{
			Slot->SetHorizontalAlignment(HAlign_Fill);
			Slot->SetVerticalAlignment(VAlign_Fill);
		}
	}
	return bResult;
}

// The panel actor also calls this directly when it shows the page, so it can run several times on
// one widget; the AddUnique bindings keep each handler from firing twice.
void UVornicWebBrowserWidget::NativeConstruct()
{
	Super::NativeConstruct();
	const AVornicController* Controller = Cast<AVornicController>(GetOwningPlayer());
	const bool bTouchScreen = Controller && Controller->GetDeviceDataCategory() == EDeviceCategory::eTouchScreen;
	if (Button_Close)
	{
		if (!bTouchScreen)
		{
			Button_Close->SetVisibility(ESlateVisibility::Collapsed);
		}
		Button_Close->OnClicked.AddUniqueDynamic(this, &UVornicWebBrowserWidget::OnCloseBrowserClicked);
	}
	if (But_KeyboardNav)
	{
		But_KeyboardNav->OnClicked.AddUniqueDynamic(this, &UVornicWebBrowserWidget::OnKeyboardNavClicked);
	}
	if (VornicWebBrowser_0)
	{
		VornicWebBrowser_0->OnShowKeyboard.AddUniqueDynamic(this, &UVornicWebBrowserWidget::OpenKeyboard);
		VornicWebBrowser_0->OnCloseKeyboard.AddUniqueDynamic(this, &UVornicWebBrowserWidget::CloseKeyboard);
	}
	if (URL_TextBox)
	{
		URL_TextBox->OnTextChangedEvent.AddUniqueDynamic(this, &UVornicWebBrowserWidget::OnTextChanged);
		URL_TextBox->OnTextCommittedEvent.AddUniqueDynamic(this, &UVornicWebBrowserWidget::OnTextCommitted);
		URL_TextBox->OnWritingDoneEvent.AddUniqueDynamic(this, &UVornicWebBrowserWidget::OnWritingDone);
		URL_TextBox->bCloseOnSubmit = true;
	}
	ApplyURLVisibility();
}

void UVornicWebBrowserWidget::NativeDestruct()
{
	// Runs while the widget is still whole, so a page that goes away in the scene also closes its
	// panel.
	Close(false);
	Super::NativeDestruct();
}

// bShowURL is a plain flag, so a change to it shows only after this call. Collapsed also frees the
// bar's space for the page.
void UVornicWebBrowserWidget::ApplyURLVisibility()
{
	if (URLBoarder)
	{
		URLBoarder->SetVisibility(bShowURL ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicWebBrowserWidget::SetURL(const FString& Path)
{
	if (URL_TextBox)
	{
		URL_TextBox->SetText(FText::FromString(Path));
	}
}

void UVornicWebBrowserWidget::FlushPendingHtml()
{
	// Returning here leaves the page pending, so a call made too early loses nothing.
	if (!VornicWebBrowser_0 || !bHtmlPending || !VornicWebBrowser_0->HasNativeView())
	{
		return;
	}
	VornicWebBrowser_0->LoadString(PendingHtml, UVornicWebBrowser::LocalBaseUrl());
	// Cleared only after the handover, so each pending page is loaded once.
	bHtmlPending = false;
	PendingHtml.Reset();
}

void UVornicWebBrowserWidget::HandleBrowserLoaded()
{
	// Read before the flush, which clears the flag. If the browser finishes a first load while
	// HTML waits, the flag is true and only the flush happens; when the HTML itself finishes, the
	// flag is false and OnPageLoaded fires.
	const bool bWasPending = bHtmlPending;
	FlushPendingHtml();
	// The load that only triggered the flush is not the page's own load.
	if (!bWasPending)
	{
		OnPageLoaded.Broadcast();
	}
}

void UVornicWebBrowserWidget::Close(bool bShouldDestroyBrowser)
{
	(void)bShouldDestroyBrowser;
	if (bOpenedIn2D)
	{
		const AVornicController* Controller = Cast<AVornicController>(GetOwningPlayer());
		// In headset navigation the full-screen page stays.
		if (IsInViewport() && !(Controller && Controller->GetNavigationMode() == ENavigationMode::eVR))
		{
			// Removal can lead back into Close through NativeDestruct; bOpenedIn2D is still set
			// then, so that call ends in this branch too and the panel stays.
			RemoveFromParent();
		}
		return;
	}
	if (WebBrowserOwner.IsValid())
	{
		ClosePanelNextTick();
	}
}

// Waits a tick because Close can be running inside the widget's own click handler or
// NativeDestruct, where destroying its actor at once would pull the widget away under the running
// code.
void UVornicWebBrowserWidget::ClosePanelNextTick()
{
	AVornicWebBrowserGUIActor* Owner = WebBrowserOwner.Get();
	UWorld* World = Owner ? Owner->GetWorld() : nullptr;
	// A widget released while its world goes away (a viewer leaving) closes nothing in the room.
	if (!World || World->IsTearingDown() || !Owner->HasActorBegunPlay() || Owner->IsActorBeingDestroyed())
	{
		return;
	}
	// The weak pointer does not keep the actor alive, and it is tested again because the actor may
	// be destroyed before the tick comes.
	TWeakObjectPtr<AVornicWebBrowserGUIActor> WeakOwner(Owner);
	World->GetTimerManager().SetTimerForNextTick(FTimerDelegate::CreateLambda([WeakOwner] {
		if (AVornicWebBrowserGUIActor* Panel = WeakOwner.Get(); Panel && !Panel->IsActorBeingDestroyed())
		{
			Panel->SelfDestroy();
		}
	}));
}

void UVornicWebBrowserWidget::OpenKeyboard(FString KeyText)
{
	UWorld* World = GetWorld();
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	UVornicViveFieldKeyboard* Keyboard = GameInstance ? GameInstance->GetSubsystem<UVornicViveFieldKeyboard>() : nullptr;
	if (!WebBrowserOwner.IsValid() || !Keyboard)
	{
		return;
	}
	// Text from the keyboard comes back through OnModifierICharInput, which passes it to the
	// browser.
	Keyboard->BeginExternalSession(FVornicKeyboardTextCommitted::CreateUObject(this, &UVornicWebBrowserWidget::OnModifierICharInput), KeyText);
}

// Unlike opening, this needs no valid owner, so a session can still be ended after the panel has
// gone.
void UVornicWebBrowserWidget::CloseKeyboard()
{
	UWorld* World = GetWorld();
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	if (UVornicViveFieldKeyboard* Keyboard = GameInstance ? GameInstance->GetSubsystem<UVornicViveFieldKeyboard>() : nullptr)
	{
		Keyboard->EndExternalSession();
	}
}

void UVornicWebBrowserWidget::OnModifierICharInput(const FString& Modifier)
{
	if (VornicWebBrowser_0)
	{
		VornicWebBrowser_0->HandleModifierCharacter(Modifier);
	}
}

void UVornicWebBrowserWidget::OnKeyboardNavClicked()
{
	if (!WebBrowserOwner.IsValid() || !FSlateApplication::IsInitialized())
	{
		return;
	}
	// Focus is taken from the page first and then given to the game viewport, so that keys reach
	// the scene again. Without a viewport it is only cleared.
	FSlateApplication::Get().ClearKeyboardFocus(EFocusCause::SetDirectly);
	UWorld* World = GetWorld();
	if (World && World->GetGameViewport())
	{
		FSlateApplication::Get().SetAllUserFocusToGameViewport(EFocusCause::SetDirectly);
	}
}

void UVornicWebBrowserWidget::OnCloseBrowserClicked()
{
	Close(false);
}

void UVornicWebBrowserWidget::OnTextChanged(const FText& NewText)
{
	(void)NewText;
}

// Both ways of finishing the text end here, so they share one check. An address typed without a
// scheme, such as "example.com", is refused.
void UVornicWebBrowserWidget::LoadTypedAddress(const FString& Address)
{
	// The address bar opens web addresses only: no local files, no scripts.
	if (!AVornicWebBrowserGUIActor::IsWebAddress(Address))
	{
		UE_LOG(LogTemp, Warning, TEXT("The address bar opens only http and https addresses; the typed address is refused"));
		return;
	}
	if (VornicWebBrowser_0)
	{
		// IsWebAddress ignores surrounding blanks, so they are removed here as well before the
		// browser gets the address.
		VornicWebBrowser_0->LoadURL(Address.TrimStartAndEnd());
	}
}

void UVornicWebBrowserWidget::OnTextCommitted()
{
	// Keeps the committed text even when the address is then refused.
	TypedURL = URL_TextBox ? URL_TextBox->GetText().ToString() : FString();
	LoadTypedAddress(TypedURL);
}

void UVornicWebBrowserWidget::OnWritingDone(const FText& InText)
{
	LoadTypedAddress(InText.ToString());
}
