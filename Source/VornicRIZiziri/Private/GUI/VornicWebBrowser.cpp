/*
 * Wraps a web browser widget and remembers the requested page and the bound objects, because both
 * can be given before the widget or its native window exists. LoadURL and LoadString record the
 * latest page, FillWidgetArguments makes it the first page of a new widget, and RebuildWidget
 * binds the stored objects and hooks up the window's events. Methods that need the live window ask
 * HasNativeView first. Names of bound objects are stored and looked up in lower case.
 */
#include "GUI/VornicWebBrowser.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "IWebBrowserWindow.h"
#include "Input/Events.h"
#include "InputCoreTypes.h"
#include "SWebBrowser.h"

// Each test guards the next one: the widget, then its window, then whether that window is still
// usable.
bool UVornicWebBrowser::HasNativeView() const
{
	return WebBrowserWidget && WebBrowserWidget->HasBrowserWindow() && WebBrowserWidget->GetBrowserWindow()->IsValid();
}

void UVornicWebBrowser::FillWidgetArguments(FWebBrowserWidgetOptions& Options) const
{
	Super::FillWidgetArguments(Options);
	Options.bInterceptLoadRequests = bInterceptLoadRequests;
	Options.DeviceScale = RasterScale;
	// The page handed over before the widget was built is its first page.
	if (NumLoads > 0 && LoadedUrl.IsEmpty())
	{
		Options.InitialURL = LoadedBaseUrl;
		Options.Contents = LoadedHtml;
	}
	else if (!LoadedUrl.IsEmpty())
	{
		Options.InitialURL = LoadedUrl;
	}
	else if (!InitialContents.IsEmpty())
	{
		Options.InitialURL = LocalBaseUrl();
		Options.Contents = InitialContents;
	}
}

void UVornicWebBrowser::SetInitialContents(const FString& Contents)
{
	InitialContents = Contents;
}

TSharedRef<SWidget> UVornicWebBrowser::RebuildWidget()
{
	TSharedRef<SWidget> Built = Super::RebuildWidget();
	for (const TPair<FString, FBoundObject>& Bound : BoundObjects)
	{
		// Objects are held weakly; one destroyed since it was bound is skipped.
		if (UObject* Object = Bound.Value.Object.Get())
		{
			WebBrowserWidget->BindUObject(Bound.Key, Object, true, Bound.Value.AllowedOrigins);
		}
	}
	// The page itself is made when the widget is first drawn.
	TWeakObjectPtr<UVornicWebBrowser> Weak(this);
	// The window's callbacks may fire after this object is gone, so each of them holds a weak
	// pointer and checks it.
	WebBrowserWidget->OnBrowserWindowCreated.AddLambda([Weak](const TSharedRef<IWebBrowserWindow>& Window) {
		Window->OnResourceRequest().BindLambda([Weak](const FString& Url, FWebBrowserResource& Out) {
			UVornicWebBrowser* Self = Weak.Get();
			return Self && Self->OnLoadResource.IsBound() && Self->OnLoadResource.Execute(Url, Out);
		});
		Window->OnShowKeyboard().AddLambda([Weak](const FString& FieldText) {
			UVornicWebBrowser* Self = Weak.Get();
			// Only VR needs a keyboard drawn by the viewer. The closing event below is passed on
			// in any mode.
			if (Self && Self->IsInVRMode())
			{
				Self->OnShowKeyboard.Broadcast(FieldText);
			}
		});
		Window->OnDismissKeyboard().AddLambda([Weak] {
			if (UVornicWebBrowser* Self = Weak.Get())
			{
				Self->OnCloseKeyboard.Broadcast();
			}
		});
	});
	return Built;
}

bool UVornicWebBrowser::IsInVRMode() const
{
	// A widget created without an owning player falls back to the local controller of its world.
	APlayerController* Player = GetOwningPlayer();
	if (!Player)
	{
		UWorld* World = GetWorld();
		Player = VornicLocalPlayer::GetController(World);
	}
	const AVornicController* Controller = Cast<AVornicController>(Player);
	return Controller && Controller->IsVRMode();
}

void UVornicWebBrowser::LoadURL(FString Url)
{
	LoadedUrl = Url;
	LoadedHtml.Reset();
	++NumLoads;
	// The list holds only the scripts given since the latest load.
	ExecutedScripts.Reset();
	Super::LoadURL(Url);
}

void UVornicWebBrowser::LoadString(const FString& Contents, const FString& BaseUrl)
{
	LoadedHtml = Contents;
	LoadedBaseUrl = BaseUrl;
	LoadedUrl.Reset();
	++NumLoads;
	ExecutedScripts.Reset();
	// Read before the base call, which could change the answer.
	const bool bNative = HasNativeView();
	// Before its page is made the widget keeps the text as its first page.
	Super::LoadString(Contents, BaseUrl);
	// Without a window no load event will arrive from a page, so completion is reported here. With
	// one, HandleLoadCompleted reports it.
	if (!bNative)
	{
		FinishLoad(true);
	}
}

void UVornicWebBrowser::ReloadWebBrowser()
{
	if (HasNativeView())
	{
		Super::Reload();
	}
}

void UVornicWebBrowser::ExecuteJavascript(const FString& Script)
{
	ExecutedScripts.Add(Script);
	if (HasNativeView())
	{
		Super::ExecuteJavascript(Script);
	}
}

// Sends typed text as key events: control characters become a key down and up, printable ones a
// character event. An "a" followed by a backspace gives one character event and then the BackSpace
// key.
void UVornicWebBrowser::HandleModifierCharacter(const FString& Chars)
{
	if (!HasNativeView())
	{
		return;
	}
	TSharedPtr<IWebBrowserWindow> Window = WebBrowserWidget->GetBrowserWindow();
	const FModifierKeysState None;
	auto Press = [&Window, &None](const FKey& Key) {
		Window->OnKeyDown(FKeyEvent(Key, None, 0, false));
		Window->OnKeyUp(FKeyEvent(Key, None, 0, false));
	};
	for (TCHAR C : Chars)
	{
		switch (C)
		{
		case TEXT('\b'): Press(EKeys::BackSpace); break;
		case TEXT('\t'): Press(EKeys::Tab); break;
		case 0x7f: Press(EKeys::Delete); break;
		case 0x1b: Press(EKeys::Escape); break;
		case TEXT('\r'):
		case TEXT('\n'):
			Window->OnKeyDown(FKeyEvent(EKeys::Enter, None, 0, false));
			Window->OnKeyChar(FCharacterEvent(TEXT('\r'), None, 0, false));
			Window->OnKeyUp(FKeyEvent(EKeys::Enter, None, 0, false));
			break;
		default:
			// Other control characters have no key here and are dropped.
			if (C >= 0x20)
			{
				Window->OnKeyChar(FCharacterEvent(C, None, 0, false));
			}
		}
	}
}

void UVornicWebBrowser::BindUObject(const FString& Name, UObject* Object, const TArray<FString>& AllowedOrigins)
{
	// Stored even when there is no widget yet, so that RebuildWidget can bind it later. A second
	// object under the same name replaces the first.
	BoundObjects.Add(Name.ToLower(), FBoundObject{Object, AllowedOrigins});
	if (WebBrowserWidget && Object)
	{
		WebBrowserWidget->BindUObject(Name.ToLower(), Object, true, AllowedOrigins);
	}
}

void UVornicWebBrowser::BindUObjectOnLoad(TSharedPtr<WBBindUObjectParams> Params)
{
	// Only a different name is unbound, since the same name is simply overwritten below. Null
	// Params count as an empty name and so remove the old binding.
	if (LoadBinding && LoadBinding->Name.ToLower() != (Params ? Params->Name.ToLower() : FString()))
	{
		BoundObjects.Remove(LoadBinding->Name.ToLower());
		if (WebBrowserWidget)
		{
			WebBrowserWidget->UnbindUObject(LoadBinding->Name.ToLower(), nullptr, LoadBinding->bIsPermanent);
		}
	}
	LoadBinding = Params;
	if (Params && !Params->Name.IsEmpty())
	{
		BindUObject(Params->Name, Params->Object.Get(), Params->AllowedOrigins);
	}
}

UObject* UVornicWebBrowser::GetBoundObject(const FString& Name) const
{
	const FBoundObject* Found = BoundObjects.Find(Name.ToLower());
	return Found ? Found->Object.Get() : nullptr;
}

// Infinite or NaN input becomes 1; 0.5 is raised to 1 and 6 is lowered to 4.
void UVornicWebBrowser::SetRasterScale(float Scale)
{
	// The page is drawn at 1 to 4 pixels a layout pixel.
	RasterScale = FMath::IsFinite(Scale) ? FMath::Clamp(Scale, 1.f, 4.f) : 1.f;
	if (WebBrowserWidget)
	{
		WebBrowserWidget->SetDeviceScale(RasterScale);
	}
}

// An unset result means that the alpha is unknown, not that the page is transparent there.
TOptional<uint8> UVornicWebBrowser::GetAlphaAt(const FVector2D& Uv) const
{
	return HasNativeView() ? WebBrowserWidget->GetBrowserWindow()->GetAlphaAt(Uv) : TOptional<uint8>();
}

void UVornicWebBrowser::HandleLoadCompleted()
{
	Super::HandleLoadCompleted();
	FinishLoad(true);
}

void UVornicWebBrowser::HandleLoadError()
{
	Super::HandleLoadError();
	// A failed load is reported with false and does not run OnLoadCompleted.
	OnPageLoaded.Broadcast(false);
}

void UVornicWebBrowser::FinishLoad(bool bLoaded)
{
	OnLoadCompleted.ExecuteIfBound();
	OnPageLoaded.Broadcast(bLoaded);
}
