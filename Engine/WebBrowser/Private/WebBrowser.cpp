/*
 * Wraps SWebBrowser as a UMG widget. RebuildWidget creates the Slate widget from the options that
 * FillWidgetArguments fills in, and routes its delegates to this object's events. The other
 * methods forward to that widget; before it is built or after ReleaseSlateResources, commands do
 * nothing and queries return empty text.
 */
#include "WebBrowser.h"

#include "SWebBrowser.h"
#include "UObject/WeakObjectPtr.h"

void UWebBrowser::LoadURL(FString NewURL)
{
	if (WebBrowserWidget)
	{
		WebBrowserWidget->LoadURL(NewURL);
	}
}

void UWebBrowser::LoadString(FString Contents, FString DummyURL)
{
	if (WebBrowserWidget)
	{
		WebBrowserWidget->LoadString(Contents, DummyURL);
	}
}

void UWebBrowser::ExecuteJavascript(const FString& ScriptText)
{
	if (WebBrowserWidget)
	{
		WebBrowserWidget->ExecuteJavascript(ScriptText);
	}
}

void UWebBrowser::Reload()
{
	if (WebBrowserWidget)
	{
		WebBrowserWidget->Reload();
	}
}

FText UWebBrowser::GetTitleText() const
{
	return WebBrowserWidget ? WebBrowserWidget->GetTitleText() : FText::GetEmpty();
}

FString UWebBrowser::GetUrl() const
{
	return WebBrowserWidget ? WebBrowserWidget->GetUrl() : FString();
}

void UWebBrowser::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	WebBrowserWidget.Reset();
}

void UWebBrowser::FillWidgetArguments(FWebBrowserWidgetOptions& Options) const
{
	// Options not set here, such as the contents and the device scale, keep the defaults of the
	// struct.
	Options.InitialURL = InitialURL;
	Options.bSupportsTransparency = bSupportsTransparency;
}

TSharedRef<SWidget> UWebBrowser::RebuildWidget()
{
	FWebBrowserWidgetOptions Options;
	FillWidgetArguments(Options);
	// The Slate widget can outlive this object, so its delegates hold a weak pointer and do
	// nothing once the object is gone.
	TWeakObjectPtr<UWebBrowser> Weak(this);
	WebBrowserWidget = SNew(SWebBrowser)
		.InitialURL(Options.InitialURL)
		.ContentsToLoad(Options.Contents)
		.SupportsTransparency(Options.bSupportsTransparency)
		.InterceptLoadRequests(Options.bInterceptLoadRequests)
		.DeviceScale(Options.DeviceScale)
		.OnLoadCompleted(SWebBrowser::FOnLoadCompleted::CreateLambda([Weak] {
			if (UWebBrowser* Self = Weak.Get())
			{
				Self->HandleLoadCompleted();
			}
		}))
		.OnLoadError(SWebBrowser::FOnLoadError::CreateLambda([Weak] {
			if (UWebBrowser* Self = Weak.Get())
			{
				Self->HandleLoadError();
			}
		}))
		.OnUrlChanged(SWebBrowser::FOnUrlChanged::CreateLambda([Weak](const FText& Url) {
			if (UWebBrowser* Self = Weak.Get())
			{
				// Broadcast directly, while the two load events pass through their Handle methods.
				Self->OnUrlChanged.Broadcast(Url);
			}
		}));
	return WebBrowserWidget.ToSharedRef();
}

void UWebBrowser::HandleLoadCompleted()
{
	OnLoadCompletedEvent.Broadcast();
}

void UWebBrowser::HandleLoadError()
{
	OnLoadErrorEvent.Broadcast();
}
