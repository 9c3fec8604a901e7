/*
 * Shows a web page inside a Slate widget and passes mouse, key and focus events on to it. The
 * browser window is created late, by the first OnPaint through EnsureBrowserWindow. Until then,
 * addresses, contents, bindings and device scale collect in PendingSettings and PendingBindings;
 * afterwards the same methods go straight to the window. The window's state and address changes
 * come back as the widget's own delegates. OnPaint and Tick keep the page's viewport at the
 * widget's size, and OnPaint draws the page's texture.
 */
#include "SWebBrowser.h"

#include "IWebBrowserSingleton.h"
#include "IWebBrowserWindow.h"
#include "Input/Events.h"
#include "Layout/Geometry.h"
#include "Rendering/DrawElements.h"
#include "WebBrowserModule.h"

#include <cmath>

SWebBrowser::SWebBrowser() = default;

SWebBrowser::~SWebBrowser()
{
	// The handlers capture a raw this, so they are taken off before the widget's memory goes. The
	// window may have other owners and live on.
	if (BrowserWindow)
	{
		BrowserWindow->OnDocumentStateChanged().Remove(StateHandle);
		BrowserWindow->OnUrlChanged().Remove(UrlHandle);
	}
}

void SWebBrowser::Construct(const FArguments& InArgs)
{
	OnLoadCompleted = InArgs._OnLoadCompleted;
	OnLoadError = InArgs._OnLoadError;
	OnUrlChanged = InArgs._OnUrlChanged;
	ViewportSize = InArgs._ViewportSize;
	Brush.DrawAs = ESlateBrushDrawType::Image;
	// A starting size; OnPaint replaces it with the widget's real local size.
	Brush.ImageSize = ViewportSize;
	PendingSettings.InitialURL = InArgs._InitialURL;
	PendingSettings.Contents = InArgs._ContentsToLoad;
	PendingSettings.bUseTransparency = InArgs._SupportsTransparency;
	PendingSettings.bInterceptLoadRequests = InArgs._InterceptLoadRequests;
	PendingSettings.DeviceScale = InArgs._DeviceScale;
}

// Makes one attempt. The flag is set before the creation, so a failed creation is not repeated on
// every paint, and later calls just report whether a window exists.
bool SWebBrowser::EnsureBrowserWindow()
{
	if (bTriedWindow)
	{
		return BrowserWindow.IsValid();
	}
	bTriedWindow = true;
	const float Scale = PendingSettings.DeviceScale;
	// Turns Slate units into whole pixels, with at least 1 in each direction. 800 x 600 at scale
	// 1.5 becomes 1200 x 900, and a width of 0 becomes 1.
	PendingSettings.ViewportSize = FIntPoint(FMath::Max(1, int32(std::lround(ViewportSize.X * Scale))), FMath::Max(1, int32(std::lround(ViewportSize.Y * Scale))));
	BrowserWindow = IWebBrowserModule::Get().GetSingleton()->CreateBrowserWindow(PendingSettings);
	if (!BrowserWindow)
	{
		return false;
	}
	for (const FPendingBinding& Binding : PendingBindings)
	{
		// The pending list holds its objects weakly, so one that was destroyed while waiting is
		// skipped.
		if (UObject* Object = Binding.Object.Get())
		{
			BrowserWindow->BindUObject(Binding.Name, Object, Binding.bPermanent, Binding.AllowedOrigins);
		}
	}
	PendingBindings.Reset();
	// AsShared needs a widget that a shared pointer already owns, so this cannot run from the
	// constructor. The handlers test the weak pointer before they touch any member.
	TWeakPtr<SWidget> Weak = AsShared();
	StateHandle = BrowserWindow->OnDocumentStateChanged().AddLambda([this, Weak](EWebBrowserDocumentState State) {
		if (!Weak.IsValid())
		{
			return;
		}
		if (State == EWebBrowserDocumentState::Completed)
		{
			OnLoadCompleted.ExecuteIfBound();
		}
		else if (State == EWebBrowserDocumentState::Error)
		{
			OnLoadError.ExecuteIfBound();
		}
	});
	UrlHandle = BrowserWindow->OnUrlChanged().AddLambda([this, Weak](const FString& Url) {
		if (Weak.IsValid())
		{
			OnUrlChanged.ExecuteIfBound(FText::FromString(Url));
		}
	});
	// Comes last, so that listeners receive a window that already has its bindings and event
	// handlers.
	OnBrowserWindowCreated.Broadcast(BrowserWindow.ToSharedRef());
	return true;
}

void SWebBrowser::LoadURL(const FString& NewURL)
{
	if (BrowserWindow)
	{
		BrowserWindow->LoadURL(NewURL);
	}
	else
	{
		PendingSettings.InitialURL = NewURL;
		// Drops text left by an earlier LoadString, so the last request made before the window
		// exists is the one it starts with.
		PendingSettings.Contents.Reset();
	}
}

void SWebBrowser::LoadString(const FString& Contents, const FString& DummyURL)
{
	if (BrowserWindow)
	{
		BrowserWindow->LoadString(Contents, DummyURL);
	}
	else
	{
		PendingSettings.InitialURL = DummyURL;
		PendingSettings.Contents = Contents;
	}
}

// Does nothing before the window exists, as do StopLoad and ExecuteJavascript. A script given that
// early is dropped, not queued.
void SWebBrowser::Reload()
{
	if (BrowserWindow)
	{
		BrowserWindow->Reload();
	}
}

void SWebBrowser::StopLoad()
{
	if (BrowserWindow)
	{
		BrowserWindow->StopLoad();
	}
}

void SWebBrowser::ExecuteJavascript(const FString& ScriptText)
{
	if (BrowserWindow)
	{
		BrowserWindow->ExecuteJavascript(ScriptText);
	}
}

void SWebBrowser::BindUObject(const FString& Name, UObject* Object, bool bIsPermanent, const TArray<FString>& AllowedOrigins)
{
	if (BrowserWindow)
	{
		BrowserWindow->BindUObject(Name, Object, bIsPermanent, AllowedOrigins);
		return;
	}
	// Names are kept in lower case, so binding "Game" and then "game" leaves one entry, the later
	// one.
	const FString Lower = Name.ToLower();
	PendingBindings.RemoveAll([&Lower](const FPendingBinding& B) { return B.Name == Lower; });
	PendingBindings.Add(FPendingBinding{Lower, Object, bIsPermanent, AllowedOrigins});
}

void SWebBrowser::UnbindUObject(const FString& Name, UObject* Object, bool bIsPermanent)
{
	if (BrowserWindow)
	{
		BrowserWindow->UnbindUObject(Name, Object, bIsPermanent);
		return;
	}
	const FString Lower = Name.ToLower();
	// A null Object removes whatever holds the name. Otherwise the entry goes only if it still
	// refers to that same object.
	PendingBindings.RemoveAll([&](const FPendingBinding& B) { return B.Name == Lower && (!Object || B.Object.Get() == Object); });
}

FString SWebBrowser::GetUrl() const
{
	return BrowserWindow ? BrowserWindow->GetUrl() : FString();
}

FText SWebBrowser::GetTitleText() const
{
	return BrowserWindow ? FText::FromString(BrowserWindow->GetTitle()) : FText::GetEmpty();
}

bool SWebBrowser::IsLoaded() const
{
	return BrowserWindow && BrowserWindow->GetDocumentLoadingState() == EWebBrowserDocumentState::Completed;
}

bool SWebBrowser::IsLoading() const
{
	return BrowserWindow && BrowserWindow->GetDocumentLoadingState() == EWebBrowserDocumentState::Loading;
}

// Before the window exists, only finite scales from 0.25 to 8 are stored. A value such as 0.1 or
// NaN leaves the earlier scale in place.
void SWebBrowser::SetDeviceScale(float Scale)
{
	if (BrowserWindow)
	{
		BrowserWindow->SetDeviceScale(Scale);
	}
	else if (FMath::IsFinite(Scale) && Scale >= 0.25f && Scale <= 8.f)
	{
		PendingSettings.DeviceScale = Scale;
	}
}

// The size asked of the layout is the one given at construction; the page's content does not
// influence it.
FVector2D SWebBrowser::ComputeDesiredSize(float /*LayoutScaleMultiplier*/) const
{
	return ViewportSize;
}

void SWebBrowser::FollowGeometry(const FGeometry& AllottedGeometry) const
{
	if (!BrowserWindow)
	{
		return;
	}
	// The absolute size includes the layout scale: a widget 400 units wide at scale 2 gives the
	// page 800 pixels. Sizes that are not finite or are below one pixel are skipped, so a
	// collapsed widget leaves the page at its last size.
	const FVector2D Absolute = AllottedGeometry.GetAbsoluteSize();
	if (FMath::IsFinite(Absolute.X) && FMath::IsFinite(Absolute.Y) && Absolute.X >= 1.0 && Absolute.Y >= 1.0)
	{
		BrowserWindow->SetViewportSize(FIntPoint(int32(std::lround(Absolute.X)), int32(std::lround(Absolute.Y))));
	}
}

void SWebBrowser::Tick(const FGeometry& AllottedGeometry, const double /*InCurrentTime*/, const float /*InDeltaTime*/)
{
	FollowGeometry(AllottedGeometry);
}

int32 SWebBrowser::OnPaint(const FPaintArgs& /*Args*/, const FGeometry& AllottedGeometry, const FSlateRect& /*MyCullingRect*/,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& /*InWidgetStyle*/, bool /*bParentEnabled*/) const
{
	// A page is made for a widget that is shown.
	const_cast<SWebBrowser*>(this)->EnsureBrowserWindow();
	// Tick does this too, but a window created just above has not seen a Tick yet and still has
	// the size from Construct.
	FollowGeometry(AllottedGeometry);
	UTexture* Texture = BrowserWindow ? BrowserWindow->GetTexture() : nullptr;
	// Without a window or a texture nothing is drawn, and the layer is returned unchanged.
	if (Texture)
	{
		FSlateBrush& Mutable = const_cast<FSlateBrush&>(Brush);
		Mutable.SetResourceObject(reinterpret_cast<UObject*>(Texture));
		// Local size, because the paint geometry already carries the scale.
		Mutable.ImageSize = AllottedGeometry.GetLocalSize();
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), &Brush);
	}
	return LayerId;
}

// The window decides the reply. Without a window the event stays unhandled and can bubble to the
// parent widget; the other mouse button, move and wheel handlers work the same way.
FReply SWebBrowser::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return BrowserWindow ? BrowserWindow->OnMouseButtonDown(MyGeometry, MouseEvent) : FReply::Unhandled();
}

FReply SWebBrowser::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return BrowserWindow ? BrowserWindow->OnMouseButtonUp(MyGeometry, MouseEvent) : FReply::Unhandled();
}

FReply SWebBrowser::OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return BrowserWindow ? BrowserWindow->OnMouseButtonDoubleClick(MyGeometry, MouseEvent) : FReply::Unhandled();
}

FReply SWebBrowser::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return BrowserWindow ? BrowserWindow->OnMouseMove(MyGeometry, MouseEvent) : FReply::Unhandled();
}

FReply SWebBrowser::OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return BrowserWindow ? BrowserWindow->OnMouseWheel(MyGeometry, MouseEvent) : FReply::Unhandled();
}

void SWebBrowser::OnMouseLeave(const FPointerEvent& MouseEvent)
{
	SLeafWidget::OnMouseLeave(MouseEvent);
	if (BrowserWindow)
	{
		BrowserWindow->OnMouseLeave(MouseEvent);
	}
}

FReply SWebBrowser::OnKeyDown(const FGeometry& /*MyGeometry*/, const FKeyEvent& InKeyEvent)
{
	// The window reports a bool here, which becomes the reply. A key it does not use, or a missing
	// window, leaves the event to the parents.
	return BrowserWindow && BrowserWindow->OnKeyDown(InKeyEvent) ? FReply::Handled() : FReply::Unhandled();
}

FReply SWebBrowser::OnKeyUp(const FGeometry& /*MyGeometry*/, const FKeyEvent& InKeyEvent)
{
	return BrowserWindow && BrowserWindow->OnKeyUp(InKeyEvent) ? FReply::Handled() : FReply::Unhandled();
}

FReply SWebBrowser::OnKeyChar(const FGeometry& /*MyGeometry*/, const FCharacterEvent& InCharacterEvent)
{
	return BrowserWindow && BrowserWindow->OnKeyChar(InCharacterEvent) ? FReply::Handled() : FReply::Unhandled();
}

FReply SWebBrowser::OnFocusReceived(const FGeometry& /*MyGeometry*/, const FFocusEvent& /*InFocusEvent*/)
{
	if (BrowserWindow)
	{
		BrowserWindow->OnFocus(true);
	}
	// Focus is accepted with or without a window.
	return FReply::Handled();
}

void SWebBrowser::OnFocusLost(const FFocusEvent& /*InFocusEvent*/)
{
	if (BrowserWindow)
	{
		BrowserWindow->OnFocus(false);
	}
}
