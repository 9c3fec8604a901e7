/*
 * Shows one web page through a Chromium target driven over a DevTools connection, and publishes
 * its pictures as a texture. HandleBrowserReady creates and attaches the target, SetUpSession
 * sends the session's set-up commands, and FinishSetUp lets the queued address and scripts
 * through. After that, page events arrive through HandleEvent, while Tick watches the load
 * deadline and starts pictures. Pictures and input exclude each other through shared counters and
 * flags, so input may be held and a wanted picture may wait. Replies come later and through weak
 * pointers; LoadSerial, SetUpGeneration and PictureRequestSerial tell answers that still matter
 * from stale ones.
 */
#include "ChromiumBrowserWindow.h"

#include "Async/Async.h"
#include "DevToolsConnection.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "HAL/PlatformTime.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Input/Events.h"
#include "InputCoreTypes.h"
#include "Layout/Geometry.h"
#include "Misc/Base64.h"
#include "Misc/LimitSetting.h"
#include "Modules/ModuleManager.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WebBrowserKeys.h"
#include "WebBrowserLog.h"
#include "WebBrowserTexture.h"
#include "Misc/Redaction.h"

#include <cmath>
#include <cstring>

namespace ChromiumBrowserWindowSettings
{
	// The longest data address a string page may become (chromium's limit for addresses is 2 MiB).
	const TLimitSetting<int32> MaxDataUrlChars(TEXT("WebBrowser"), TEXT("MaxDataUrlChars"), 2000000, 1024, 2 * 1024 * 1024);
	// The longest side of a page, in pixels.
	const TLimitSetting<int32> MaxViewportSide(TEXT("WebBrowser"), TEXT("MaxPageSide"), 8192, 16, 16384);
}

namespace
{

	TSharedPtr<FJsonObject> Obj() { return MakeShared<FJsonObject>(); }

	// Run before the page's own scripts: a way to wait for the page's animation frames that the page
	// cannot replace (it keeps the native requestAnimationFrame).
	const TCHAR* const PageFramesScript = TEXT(R"JS((function(){var w=window;if(w.__vornicUeFrames){return;}
var raf=w.requestAnimationFrame.bind(w);
Object.defineProperty(w,'__vornicUeFrames',{value:function(n){return new Promise(function(r){(function f(k){if(k<=0){r(0);}else{raf(function(){f(k-1);});}})(n);});}});
})();
)JS");

	// Resolves once the page has drawn %d animation frames (documents made before the script was
	// there use the page's own requestAnimationFrame).
	const TCHAR* const PageFramesExpression = TEXT(R"JS((window.__vornicUeFrames||function(n){return new Promise(function(r){(function f(k){if(k<=0){r(0);}else{requestAnimationFrame(function(){f(k-1);});}})(n);});})(%d))JS");

	FString WithoutFragment(const FString& Url)
	{
		int32 Hash = INDEX_NONE;
		return Url.FindChar(TEXT('#'), Hash) ? Url.Left(Hash) : Url;
	}

	// scheme://host[:port] of an http(s) address, and the address with a path; false for others.
	bool SplitHttpUrl(const FString& Url, FString& OutOrigin, FString& OutDocument)
	{
		const FString Lower = Url.ToLower();
		int32 SchemeEnd = INDEX_NONE;
		if (Lower.StartsWith(TEXT("http://")))
		{
			SchemeEnd = 7;
		}
		else if (Lower.StartsWith(TEXT("https://")))
		{
			SchemeEnd = 8;
		}
		else
		{
			return false;
		}
		// An address with nothing after its host keeps this value, so the authority runs to the
		// end and the rest is empty.
		int32 PathStart = Url.Len();
		for (int32 I = SchemeEnd; I < Url.Len(); ++I)
		{
			const TCHAR C = Url[I];
			if (C == TEXT('/') || C == TEXT('?') || C == TEXT('#'))
			{
				PathStart = I;
				break;
			}
		}
		const FString Authority = Lower.Mid(SchemeEnd, PathStart - SchemeEnd);
		// User information before an '@' is refused, as the origin has to be a plain host with an
		// optional port for comparisons and interception patterns.
		if (Authority.IsEmpty() || Authority.Contains(TEXT("@")))
		{
			return false;
		}
		// Square brackets and colons are let through for IPv6 hosts such as "[::1]:8080".
		// Characters like '*' are not, which matters because SendInterception builds a wildcard
		// pattern from the origin.
		for (TCHAR C : Authority)
		{
			if (!(FChar::IsAlnum(C) || C == TEXT('.') || C == TEXT('-') || C == TEXT(':') || C == TEXT('[') || C == TEXT(']')))
			{
				return false;
			}
		}
		OutOrigin = Lower.Left(SchemeEnd) + Authority;
		FString Rest = WithoutFragment(Url.Mid(PathStart));
		if (Rest.IsEmpty() || Rest[0] != TEXT('/'))
		{
			Rest = TEXT("/") + Rest;
		}
		OutDocument = OutOrigin + Rest;
		return true;
	}

	bool IsLoadableUrl(const FString& Url)
	{
		// Both outputs are thrown away; the split serves purely as a check of the address. Data
		// addresses fail it, so LoadString hands its own straight to Navigate.
		FString Origin;
		FString Document;
		return Url == TEXT("about:blank") || SplitHttpUrl(Url, Origin, Document);
	}

	// Names as the DevTools mouse events expect them; other buttons become "none".
	const TCHAR* ButtonName(const FKey& Button)
	{
		if (Button == EKeys::LeftMouseButton)
		{
			return TEXT("left");
		}
		if (Button == EKeys::RightMouseButton)
		{
			return TEXT("right");
		}
		if (Button == EKeys::MiddleMouseButton)
		{
			return TEXT("middle");
		}
		return TEXT("none");
	}

	// Bit values of the "buttons" mask in mouse events. Left and right held together give 1 | 2 =
	// 3, and a button the page does not know adds 0, leaving the mask as it was.
	int32 ButtonBit(const FKey& Button)
	{
		if (Button == EKeys::LeftMouseButton)
		{
			return 1;
		}
		if (Button == EKeys::RightMouseButton)
		{
			return 2;
		}
		if (Button == EKeys::MiddleMouseButton)
		{
			return 4;
		}
		return 0;
	}

	// PNG bytes (as base64 text) to BGRA rows; false when they are not a picture.
	bool DecodePicture(const FString& Base64Png, int32& OutWidth, int32& OutHeight, TArray<uint8>& OutBgra)
	{
		// Uses no window state, so TakePicture and TakeBand can run it on a background thread.
		TArray<uint8> Png;
		if (!FBase64::Decode(Base64Png, Png) || Png.Num() == 0)
		{
			return false;
		}
		IImageWrapperModule& Wrappers = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
		TSharedPtr<IImageWrapper> Wrapper = Wrappers.CreateImageWrapper(EImageFormat::PNG);
		if (!Wrapper || !Wrapper->SetCompressed(Png.GetData(), Png.Num()) || !Wrapper->GetRaw(ERGBFormat::BGRA, 8, OutBgra))
		{
			return false;
		}
		OutWidth = Wrapper->GetWidth();
		OutHeight = Wrapper->GetHeight();
		// The product is formed in 64 bits so that large sides cannot overflow it. The exact match
		// matters later: the band copy and GetAlphaAt index the pixels from width and height
		// alone, four bytes to a pixel.
		return OutWidth > 0 && OutHeight > 0 && int64(OutBgra.Num()) == int64(OutWidth) * OutHeight * 4;
	}
}

// A picture being put together from its bands.
struct FChromiumBrowserWindow::FPicture
{
	// The value of PictureRequestSerial when the picture was begun; ApplyPicture drops the picture
	// if a newer one has been asked for since.
	uint64 Serial = 0;
	int32 Width = 0;
	int32 Height = 0;
	// BGRA rows for the full size, allocated before the first band and filled band by band from
	// the top.
	TArray<uint8> Pixels;
	// Bands still to arrive. The picture is applied only when this reaches 0 with no band failed.
	int32 Remaining = 0;
	bool bFailed = false;
};

FChromiumBrowserWindow::FChromiumBrowserWindow(const FCreateBrowserWindowSettings& InSettings, const FWebBrowserTimings& InTimings)
	: Settings(InSettings), Timings(InTimings)
{
	const int32 MaxSide = ChromiumBrowserWindowSettings::MaxViewportSide.Get();
	ViewportSize = FIntPoint(FMath::Clamp(InSettings.ViewportSize.X, 1, MaxSide), FMath::Clamp(InSettings.ViewportSize.Y, 1, MaxSide));
	// A scale outside 0.25 to 8, or not a finite number, falls back to 1. GetLayoutSize divides by
	// this value, so it must never be 0.
	DeviceScale = (FMath::IsFinite(InSettings.DeviceScale) && InSettings.DeviceScale >= 0.25f && InSettings.DeviceScale <= 8.f) ? InSettings.DeviceScale : 1.f;
	Texture = NewObject<UWebBrowserTexture>(GetTransientPackage());
	// The window is no UObject and the garbage collector does not see its reference, so the
	// texture is rooted here and released from the root in the destructor.
	Texture->AddToRoot();
	// Loading from the constructor works because Navigate merely stores the address until the page
	// is attached. It therefore returns before AsShared, which cannot be used while the object is
	// still being constructed.
	if (InSettings.Contents.IsSet())
	{
		LoadString(InSettings.Contents.GetValue(), InSettings.InitialURL);
	}
	else
	{
		LoadURL(InSettings.InitialURL.IsEmpty() ? FString(TEXT("about:blank")) : InSettings.InitialURL);
	}
}

FChromiumBrowserWindow::~FChromiumBrowserWindow()
{
	// The handler goes first, so that no further page event is delivered for a window being
	// destroyed.
	if (Connection && !SessionId.IsEmpty())
	{
		Connection->RemoveEventHandler(SessionId);
	}
	// Sent on the connection itself, since Send needs the Attached state and a target may already
	// exist while the window is still attaching.
	if (Connection && !TargetId.IsEmpty() && Connection->IsOpen())
	{
		TSharedPtr<FJsonObject> Params = Obj();
		Params->SetStringField(TEXT("targetId"), TargetId);
		Connection->Send(TEXT("Target.closeTarget"), Params);
	}
	if (Texture)
	{
		Texture->RemoveFromRoot();
	}
}

// Loading ----------------------------------------------------------------------------------------

void FChromiumBrowserWindow::LoadURL(const FString& NewURL)
{
	if (!IsLoadableUrl(NewURL))
	{
		// A refused address counts as a load of its own. Without the new serial, FailLoad could
		// take it for a failure already reported, and a late reply to the previous navigation
		// could still change the state.
		++LoadSerial;
		FailLoad(FString::Printf(TEXT("refused to load \"%s\": only http, https and about:blank are shown"), *NewURL.Left(200)));
		return;
	}
	// Forgetting the string page lets a normal load of the same address no longer get the old
	// text. Its origin stays in InterceptedOrigins, so requests there are still answered by
	// HandleRequest.
	StringDocumentUrl.Reset();
	StringDocumentContents.Reset();
	Navigate(NewURL);
}

void FChromiumBrowserWindow::LoadString(const FString& Contents, const FString& DummyURL)
{
	// There are two ways to show text. With an http(s) address the page gets that address as its
	// real origin and HandleRequest supplies the contents; otherwise the text travels inside a
	// data address, which has a size limit.
	FString Origin;
	FString Document;
	if (SplitHttpUrl(DummyURL, Origin, Document))
	{
		// Text and address must be in place before Navigate, because the request that asks for
		// them may be paused soon after.
		StringDocumentUrl = Document;
		StringDocumentContents = Contents;
		if (!InterceptedOrigins.Contains(Origin))
		{
			// Interception is sent ahead of the navigation, so the document's request is already
			// caught. If the page is not attached yet nothing goes out here; SetUpSession sends
			// the collected origins.
			InterceptedOrigins.Add(Origin);
			SendInterception();
		}
		Navigate(Document);
		return;
	}
	const FTCHARToUTF8 Utf8(*Contents);
	const FString DataUrl = FString(TEXT("data:text/html;charset=utf-8;base64,")) + FBase64::Encode(reinterpret_cast<const uint8*>(Utf8.Get()), uint32(Utf8.Length()));
	// Base64 turns 3 bytes into 4 characters. With a limit of 2000000 and the 36 characters of the
	// prefix, 499991 groups fit, which is 1499973 bytes of UTF-8.
	if (DataUrl.Len() > ChromiumBrowserWindowSettings::MaxDataUrlChars.Get())
	{
		++LoadSerial;
		FailLoad(FString::Printf(TEXT("refused a page of %d bytes without an http(s) address"), Utf8.Length()));
		return;
	}
	StringDocumentUrl.Reset();
	StringDocumentContents.Reset();
	Navigate(DataUrl);
}

void FChromiumBrowserWindow::Navigate(const FString& Url)
{
	// The load begins even when the address must wait, so listeners see Loading at once and the
	// deadline also covers the time the browser takes to start.
	BeginLoad();
	if (State != EState::Attached || bSettingUp)
	{
		// There is one slot, so a later request replaces an earlier one that was not sent yet.
		PendingNavigation = Url;
		return;
	}
	const uint64 Serial = LoadSerial;
	// Remembered for PrepareReopen, which loads it again after a crash or a browser restart.
	LastNavigation = Url;
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("url"), Url);
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	Send(TEXT("Page.navigate"), Params, [Weak, Serial, Url](const FDevToolsReply& Reply) {
		TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
		// A newer load has begun since; this reply must neither fail it nor make it ignore its
		// load event.
		if (!Self || Self->LoadSerial != Serial)
		{
			return;
		}
		FString ErrorText;
		if (!Reply.IsOk())
		{
			ErrorText = Reply.Error;
		}
		else
		{
			// A navigation can fail although the command succeeded: Chromium then puts the reason,
			// such as a name that did not resolve, in "errorText".
			Reply.Result->TryGetStringField(TEXT("errorText"), ErrorText);
		}
		if (!ErrorText.IsEmpty())
		{
			// Chromium shows its own error page next; its load is not this page's.
			Self->bIgnoreNextLoadEvent = true;
			Self->FailLoad(FString::Printf(TEXT("\"%s\" did not load (%s)"), *Url.Left(200), *ErrorText));
		}
	});
}

void FChromiumBrowserWindow::BeginLoad()
{
	// The serial, flag and deadline are set before the state is broadcast, so listeners meet a
	// load that is fully begun. Clearing the flag keeps a failure of the previous load from
	// swallowing this one's load event.
	++LoadSerial;
	bIgnoreNextLoadEvent = false;
	LoadDeadline = FPlatformTime::Seconds() + Timings.LoadTimeout;
	SetDocumentState(EWebBrowserDocumentState::Loading);
}

void FChromiumBrowserWindow::CompleteLoad()
{
	// A load event that comes after the load timed out or failed leaves the Error state alone.
	if (DocumentState != EWebBrowserDocumentState::Loading)
	{
		return;
	}
	RequestPicture();
	// Having loaded, the page earns a fresh try: the next crash opens it again instead of ending
	// it.
	bReopened = false;
	SetDocumentState(EWebBrowserDocumentState::Completed);
}

void FChromiumBrowserWindow::FailLoad(const FString& Why)
{
	// One line for each load that fails.
	if (FailedSerial == LoadSerial)
	{
		return;
	}
	FailedSerial = LoadSerial;
	// Zero means no deadline is running; Tick checks for it.
	LoadDeadline = 0.0;
	UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: %s"), *Why);
	SetDocumentState(EWebBrowserDocumentState::Error);
}

void FChromiumBrowserWindow::SetDocumentState(EWebBrowserDocumentState NewState)
{
	// A second LoadURL while the first still loads, for instance, brings no second Loading event.
	// Completed is exempt from this filter.
	if (NewState == DocumentState && NewState != EWebBrowserDocumentState::Completed)
	{
		return;
	}
	DocumentState = NewState;
	DocumentStateChangedEvent.Broadcast(NewState);
}

void FChromiumBrowserWindow::Reload()
{
	if (State != EState::Attached)
	{
		return;
	}
	// Begun here rather than left to HandleFrameStartedLoading, which then finds the state already
	// Loading and does not count the same load twice.
	BeginLoad();
	Send(TEXT("Page.reload"), Obj());
}

void FChromiumBrowserWindow::StopLoad()
{
	if (State == EState::Attached)
	{
		Send(TEXT("Page.stopLoading"), Obj());
	}
}

void FChromiumBrowserWindow::ExecuteJavascript(const FString& Script)
{
	if (State == EState::Gone)
	{
		return;
	}
	// Kept in order and run by FinishSetUp after the waiting navigation has been sent. Before that
	// the target shows a blank page, or its bindings may be missing.
	if (State != EState::Attached || bSettingUp)
	{
		PendingScripts.Add(Script);
		return;
	}
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("expression"), Script);
	// The result itself is not used, so the page is not asked to serialise it; just a thrown
	// exception is looked at.
	Params->SetBoolField(TEXT("returnByValue"), false);
	Send(TEXT("Runtime.evaluate"), Params, [](const FDevToolsReply& Reply) {
		const TSharedPtr<FJsonObject>* Details = nullptr;
		if (Reply.IsOk() && Reply.Result->TryGetObjectField(TEXT("exceptionDetails"), Details) && Details && *Details)
		{
			FString Text;
			(*Details)->TryGetStringField(TEXT("text"), Text);
			UE_LOG(LogWebBrowser, Verbose, TEXT("Web pages: a script failed (%s)"), *FRedaction::Text(Text));
		}
	});
	// A script may change what the page shows, so a new picture is asked for without waiting for a
	// screencast frame.
	RequestPicture();
}

// Bindings ---------------------------------------------------------------------------------------

void FChromiumBrowserWindow::BindUObject(const FString& Name, UObject* Object, bool bIsPermanent, const TArray<FString>& AllowedOrigins)
{
	if (Name.IsEmpty() || !Object)
	{
		return;
	}
	Bindings.Bind(Name, Object, bIsPermanent, AllowedOrigins);
	// Two steps are needed once attached: the document script covers documents still to come, and
	// the bind script covers the one now shown. Earlier than that, the binding is simply included
	// when SetUpSession sends the document script.
	if (State == EState::Attached)
	{
		SendDocumentScript();
		ExecuteJavascript(Bindings.MakeBindScript(Name));
	}
}

void FChromiumBrowserWindow::UnbindUObject(const FString& Name, UObject* Object, bool /*bIsPermanent*/)
{
	if (!Bindings.Unbind(Name, Object))
	{
		return;
	}
	// As in BindUObject, future documents and the present one are handled separately, so the name
	// disappears from both.
	if (State == EState::Attached)
	{
		SendDocumentScript();
		ExecuteJavascript(Bindings.MakeUnbindScript(Name));
	}
}

void FChromiumBrowserWindow::SendDocumentScript(TFunction<void(const FDevToolsReply&)> OnDone)
{
	// Chromium keeps added scripts side by side. The old one is removed first, or new documents
	// would run it too and get back names that were unbound.
	if (!DocumentScriptId.IsEmpty())
	{
		TSharedPtr<FJsonObject> Remove = Obj();
		Remove->SetStringField(TEXT("identifier"), DocumentScriptId);
		Send(TEXT("Page.removeScriptToEvaluateOnNewDocument"), Remove);
		DocumentScriptId.Reset();
	}
	TSharedPtr<FJsonObject> Params = Obj();
	// The frame helper comes first in the text, so it takes hold of requestAnimationFrame before
	// the binding script runs.
	Params->SetStringField(TEXT("source"), FString(PageFramesScript) + Bindings.MakeDocumentScript());
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	Send(TEXT("Page.addScriptToEvaluateOnNewDocument"), Params, [Weak, OnDone = MoveTemp(OnDone)](const FDevToolsReply& Reply) {
		TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
		if (Self && Reply.IsOk())
		{
			Reply.Result->TryGetStringField(TEXT("identifier"), Self->DocumentScriptId);
		}
		// Called for failed replies too; SetUpSession counts answers and would wait forever for
		// one that was swallowed.
		if (OnDone)
		{
			OnDone(Reply);
		}
	});
}

void FChromiumBrowserWindow::HandleBindingCall(const TSharedPtr<FJsonObject>& Params)
{
	FString Name;
	FString Payload;
	double ContextId = 0.0;
	Params->TryGetStringField(TEXT("name"), Name);
	Params->TryGetStringField(TEXT("payload"), Payload);
	Params->TryGetNumberField(TEXT("executionContextId"), ContextId);
	// Other binding names are ignored; this is the one SetUpSession adds with Runtime.addBinding.
	if (Name != WEBBROWSER_BINDING_FUNCTION)
	{
		return;
	}
	FWebBrowserBindings::FCall Call;
	FString Why;
	if (!FWebBrowserBindings::ParseCall(Payload, Call, Why))
	{
		// Said once per window, since a page could otherwise fill the log by repeating the call.
		if (!bLoggedMalformedCall)
		{
			bLoggedMalformedCall = true;
			UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: %s refused (later malformed calls in this browser are not logged)"), *Why);
		}
		return;
	}
	if (Call.Kind == FWebBrowserBindings::FCall::EKind::ShowKeyboard)
	{
		ShowKeyboardEvent.Broadcast(Call.FieldText);
		return;
	}
	if (Call.Kind == FWebBrowserBindings::FCall::EKind::HideKeyboard)
	{
		DismissKeyboardEvent.Broadcast();
		return;
	}
	if (Call.Kind == FWebBrowserBindings::FCall::EKind::OpenWindow)
	{
		PopupEvent.Broadcast(Call.FieldText);
		return;
	}
	// The origin comes from the browser's record of the execution context, not from the payload,
	// which the page writes itself. A context that is not known is passed on as an empty origin.
	const FString* Origin = ContextOrigins.Find(int32(ContextId));
	FString Result;
	const bool bOk = Bindings.Invoke(Call, Origin ? *Origin : FString(), Result, Why);
	if (!bOk && !bLoggedRefusedCall)
	{
		bLoggedRefusedCall = true;
		UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: call refused: %s (later refused calls in this browser are not logged)"), *Why);
	}
	// A call id of 0 asks for no answer. Others settle a promise in the page: the result is read
	// from the "v" field of the script text, or the reason is passed as a quoted string on
	// failure.
	if (Call.CallId != 0 && State == EState::Attached)
	{
		const FString Answer = bOk ? FString::Printf(TEXT("window.__vornicUeResolve&&window.__vornicUeResolve(%lld,true,(%s).v);"), Call.CallId, *Result)
								   : FString::Printf(TEXT("window.__vornicUeResolve&&window.__vornicUeResolve(%lld,false,%s);"), Call.CallId, *FWebBrowserBindings::ToScriptString(Why));
		TSharedPtr<FJsonObject> Eval = Obj();
		Eval->SetStringField(TEXT("expression"), Answer);
		// The answer runs in the context that made the call, as a frame other than the main one
		// has its own window and its own pending calls.
		Eval->SetNumberField(TEXT("contextId"), ContextId);
		Send(TEXT("Runtime.evaluate"), Eval);
	}
	// The bound object may have changed something the page shows, whether or not the call
	// succeeded.
	RequestPicture();
}

// Session ----------------------------------------------------------------------------------------

void FChromiumBrowserWindow::Send(const FString& Method, const TSharedPtr<FJsonObject>& Params, TFunction<void(const FDevToolsReply&)> OnReply)
{
	// Outside the Attached state the command is dropped and OnReply is never called. Code that
	// counts on a reply therefore has to start from Attached.
	if (Connection && State == EState::Attached)
	{
		Connection->Send(Method, Params, SessionId, MoveTemp(OnReply));
	}
}

void FChromiumBrowserWindow::HandleBrowserReady(const TSharedPtr<FDevToolsConnection>& InConnection)
{
	// The states run WaitingForBrowser, Attaching, Attached, with Gone as the end. A window in any
	// other state than the first already has its page or has lost it for good.
	if (State != EState::WaitingForBrowser)
	{
		return;
	}
	Connection = InConnection;
	State = EState::Attaching;
	// The target starts blank and gets its real address from FinishSetUp, once bindings, metrics
	// and interception are in place.
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("url"), TEXT("about:blank"));
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	Connection->Send(TEXT("Target.createTarget"), Params, FString(), [Weak](const FDevToolsReply& Reply) {
		TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
		// The window may have been destroyed, stopped or put back to waiting while the browser
		// worked on the command.
		if (!Self || Self->State != EState::Attaching)
		{
			return;
		}
		if (!Reply.IsOk() || !Reply.Result->TryGetStringField(TEXT("targetId"), Self->TargetId))
		{
			Self->HandleTargetGone(FString::Printf(TEXT("no page could be made (%s)"), *Reply.Error));
			return;
		}
		TSharedPtr<FJsonObject> Attach = Obj();
		Attach->SetStringField(TEXT("targetId"), Self->TargetId);
		// With a flat session, page messages travel over the same connection marked with the
		// session id, which is what Send passes along.
		Attach->SetBoolField(TEXT("flatten"), true);
		Self->Connection->Send(TEXT("Target.attachToTarget"), Attach, FString(), [Weak](const FDevToolsReply& AttachReply) {
			TSharedPtr<FChromiumBrowserWindow> Me = Weak.Pin();
			if (!Me || Me->State != EState::Attaching)
			{
				return;
			}
			if (!AttachReply.IsOk() || !AttachReply.Result->TryGetStringField(TEXT("sessionId"), Me->SessionId))
			{
				Me->HandleTargetGone(FString::Printf(TEXT("the page could not be attached (%s)"), *AttachReply.Error));
				return;
			}
			Me->SetUpSession();
		});
	});
}

void FChromiumBrowserWindow::SetUpSession()
{
	// Set before the commands below, because Send refuses them in any other state. Until
	// bSettingUp is cleared, Navigate and ExecuteJavascript still queue their work.
	State = EState::Attached;
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	TArray<FString> Methods;
	// The subscription list is taken from the dispatch table, so a new row there is enough to have
	// an event delivered and handled.
	for (const FEventRow& Row : EventRows())
	{
		Methods.Add(Row.Method);
	}
	// Registered before Page.enable and Runtime.enable: enabling Runtime reports the contexts that
	// already exist, and HandleContextCreated needs to hear of them.
	Connection->SetEventHandler(SessionId, Methods, [Weak](const FString& Method, const TSharedPtr<FJsonObject>& Params) {
		if (TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin())
		{
			Self->HandleEvent(Method, Params);
		}
	});
	// The page is used only once every part of its set-up has been answered: a document that
	// started earlier could miss its bindings.
	bSettingUp = true;
	// If the page crashes and is opened again meanwhile, PrepareReopen raises the number and the
	// remaining answers of this round can no longer finish the next one.
	const uint32 Generation = ++SetUpGeneration;
	TSharedRef<int32> Waiting = MakeShared<int32>(0);
	// Each call of Counted adds one to the count and returns the callback that takes it off again.
	// With three steps sent the count is 3, and the third answer brings it to 0. The reply is not
	// examined, so a refused command does not hold up the page. Every callback made here must
	// reach a command that answers.
	auto Counted = [Weak, Waiting, Generation]() -> TFunction<void(const FDevToolsReply&)> {
		++*Waiting;
		return [Weak, Waiting, Generation](const FDevToolsReply&) {
			TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
			if (Self && --*Waiting == 0 && Self->SetUpGeneration == Generation)
			{
				Self->FinishSetUp();
			}
		};
	};
	auto Step = [this, Counted](const TCHAR* Method, const TSharedPtr<FJsonObject>& Params) { Send(Method, Params, Counted()); };
	Step(TEXT("Page.enable"), Obj());
	Step(TEXT("Runtime.enable"), Obj());
	TSharedPtr<FJsonObject> Focus = Obj();
	// Makes the page behave as focused even though no native window of the browser has the focus;
	// OnFocus relies on it.
	Focus->SetBoolField(TEXT("enabled"), true);
	Step(TEXT("Emulation.setFocusEmulationEnabled"), Focus);
	TSharedPtr<FJsonObject> Binding = Obj();
	Binding->SetStringField(TEXT("name"), WEBBROWSER_BINDING_FUNCTION);
	Step(TEXT("Runtime.addBinding"), Binding);
	SendDocumentScript(Counted());
	SendMetrics(Counted());
	if (Settings.bUseTransparency)
	{
		TSharedPtr<FJsonObject> Color = Obj();
		Color->SetNumberField(TEXT("r"), 0);
		Color->SetNumberField(TEXT("g"), 0);
		Color->SetNumberField(TEXT("b"), 0);
		// With alpha 0 the places the page does not paint stay transparent in the PNG, and
		// GetAlphaAt can tell them apart.
		Color->SetNumberField(TEXT("a"), 0);
		TSharedPtr<FJsonObject> Params = Obj();
		Params->SetObjectField(TEXT("color"), Color);
		Step(TEXT("Emulation.setDefaultBackgroundColorOverride"), Params);
	}
	// With no origins to intercept this calls its callback at once, so the count still works out.
	SendInterception(Counted());
	// Tiny frames of the screencast only tell that the page changed; pictures are taken in full.
	TSharedPtr<FJsonObject> Cast = Obj();
	Cast->SetStringField(TEXT("format"), TEXT("jpeg"));
	Cast->SetNumberField(TEXT("quality"), 1);
	Cast->SetNumberField(TEXT("maxWidth"), 16);
	Cast->SetNumberField(TEXT("maxHeight"), 16);
	Cast->SetNumberField(TEXT("everyNthFrame"), 1);
	Step(TEXT("Page.startScreencast"), Cast);
}

void FChromiumBrowserWindow::FinishSetUp()
{
	if (!bSettingUp || State != EState::Attached)
	{
		return;
	}
	// Cleared before Navigate and ExecuteJavascript are called, or both would put their work
	// straight back into the queues.
	bSettingUp = false;
	if (PendingNavigation.IsSet())
	{
		const FString Url = PendingNavigation.GetValue();
		PendingNavigation.Reset();
		// The load was counted when it was asked for; its deadline still holds.
		const double Deadline = LoadDeadline;
		Navigate(Url);
		LoadDeadline = Deadline;
	}
	// The queue is moved out and emptied first, so the loop walks a list that nothing else can
	// change.
	TArray<FString> Scripts = MoveTemp(PendingScripts);
	PendingScripts.Reset();
	for (const FString& Script : Scripts)
	{
		ExecuteJavascript(Script);
	}
	RequestPicture();
}

// The page's events and what each does: only these reach the game thread (FDevToolsIntake).
const TArray<FChromiumBrowserWindow::FEventRow>& FChromiumBrowserWindow::EventRows()
{
	using FParams = const TSharedPtr<FJsonObject>&;
	// One table serves all windows: the handlers capture nothing and get the window as an
	// argument.
	static const TArray<FEventRow> Rows = {
		{TEXT("Page.frameNavigated"), [](FChromiumBrowserWindow& Self, FParams Params) { Self.HandleFrameNavigated(Params); }},
		{TEXT("Page.frameStartedLoading"), [](FChromiumBrowserWindow& Self, FParams Params) { Self.HandleFrameStartedLoading(Params); }},
		{TEXT("Page.loadEventFired"), [](FChromiumBrowserWindow& Self, FParams) { Self.HandleLoadEvent(); }},
		{TEXT("Page.screencastFrame"), [](FChromiumBrowserWindow& Self, FParams Params) { Self.HandleScreencastFrame(Params); }},
		{TEXT("Page.javascriptDialogOpening"), [](FChromiumBrowserWindow& Self, FParams Params) { Self.HandleDialog(Params); }},
		{TEXT("Runtime.executionContextCreated"), [](FChromiumBrowserWindow& Self, FParams Params) { Self.HandleContextCreated(Params); }},
		{TEXT("Runtime.executionContextDestroyed"),
			[](FChromiumBrowserWindow& Self, FParams Params) {
				// Contexts are dropped as they end, so an id that is no longer live yields no
				// origin in HandleBindingCall.
				double Id = 0.0;
				Params->TryGetNumberField(TEXT("executionContextId"), Id);
				Self.ContextOrigins.Remove(int32(Id));
			}},
		{TEXT("Runtime.executionContextsCleared"), [](FChromiumBrowserWindow& Self, FParams) { Self.ContextOrigins.Reset(); }},
		{FString(FDevToolsIntake::BridgeCallMethod), [](FChromiumBrowserWindow& Self, FParams Params) { Self.HandleBindingCall(Params); }},
		{TEXT("Fetch.requestPaused"), [](FChromiumBrowserWindow& Self, FParams Params) { Self.HandleRequest(Params); }},
		{TEXT("Inspector.targetCrashed"), [](FChromiumBrowserWindow& Self, FParams) { Self.HandleCrash(); }},
	};
	return Rows;
}

void FChromiumBrowserWindow::HandleEvent(const FString& Method, const TSharedPtr<FJsonObject>& Params)
{
	const FEventRow* Row = EventRows().FindByPredicate([&Method](const FEventRow& R) { return R.Method == Method; });
	if (Row)
	{
		Row->Handle(*this, Params);
	}
}

void FChromiumBrowserWindow::HandleFrameNavigated(const TSharedPtr<FJsonObject>& Params)
{
	const TSharedPtr<FJsonObject>* Frame = nullptr;
	// A frame with a parent is an embedded one; its navigation changes neither the address shown
	// nor the main frame's id.
	if (!Params->TryGetObjectField(TEXT("frame"), Frame) || !Frame || !*Frame || (*Frame)->HasField(TEXT("parentId")))
	{
		return;
	}
	(*Frame)->TryGetStringField(TEXT("id"), MainFrameId);
	FString Url;
	FString Fragment;
	(*Frame)->TryGetStringField(TEXT("url"), Url);
	(*Frame)->TryGetStringField(TEXT("urlFragment"), Fragment);
	// The protocol reports the address and its "#..." part in separate fields.
	CurrentUrl = Url + Fragment;
	UrlChangedEvent.Broadcast(CurrentUrl);
	// A screencast frame may not come for a document that looks like the last one: the page is
	// asked too. Two animation frames: the first one's picture has been made when the second runs.
	bAwaitingFirstFrame = true;
	// Numbers the question, so that the answer for an older document cannot release input meant
	// for a newer one. Whichever comes first, this answer or a screencast frame, ends the wait.
	const uint32 Ask = ++FirstFrameAsk;
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	AfterPageFrames(2, [Weak, Ask]() {
		TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
		if (Self && Self->FirstFrameAsk == Ask && Self->bAwaitingFirstFrame)
		{
			Self->bAwaitingFirstFrame = false;
			Self->ReleaseHeldInput();
		}
	});
}

void FChromiumBrowserWindow::HandleFrameStartedLoading(const TSharedPtr<FJsonObject>& Params)
{
	FString FrameId;
	Params->TryGetStringField(TEXT("frameId"), FrameId);
	// For a load started by Navigate or Reload the state is already Loading. Beginning it again
	// would move the deadline and change the serial, and the reply to Navigate would then be
	// ignored. Until the main frame is known, any frame counts as it.
	if ((MainFrameId.IsEmpty() || FrameId == MainFrameId) && DocumentState != EWebBrowserDocumentState::Loading)
	{
		// The page went somewhere by itself (a link, a form, a script).
		BeginLoad();
	}
}

void FChromiumBrowserWindow::HandleLoadEvent()
{
	if (bIgnoreNextLoadEvent)
	{
		bIgnoreNextLoadEvent = false;
	}
	else
	{
		CompleteLoad();
	}
}

void FChromiumBrowserWindow::HandleScreencastFrame(const TSharedPtr<FJsonObject>& Params)
{
	double CastSession = 0.0;
	Params->TryGetNumberField(TEXT("sessionId"), CastSession);
	TSharedPtr<FJsonObject> Ack = Obj();
	Ack->SetNumberField(TEXT("sessionId"), CastSession);
	// Chromium holds back further screencast frames until earlier ones are acknowledged; without
	// this the window would stop hearing about changes.
	Send(TEXT("Page.screencastFrameAck"), Ack);
	if (bAwaitingFirstFrame)
	{
		bAwaitingFirstFrame = false;
		ReleaseHeldInput();
	}
	// Example: a frame arrives during picture 1 and sets bChangedDuringPicture. FinishPicture then
	// asks for picture 2 and marks it as a check. Frames during picture 2 are ignored, so a still
	// page comes to rest instead of taking pictures of its own pictures forever.
	if (!bPictureInFlight)
	{
		RequestPicture();
	}
	else if (!bCheckingPicture)
	{
		// Taking a picture can itself make a frame: one more picture settles it.
		bChangedDuringPicture = true;
	}
}

void FChromiumBrowserWindow::HandleDialog(const TSharedPtr<FJsonObject>& Params)
{
	// A dialog would stop the page; leaving a page is allowed, anything else is cancelled.
	FString Type;
	Params->TryGetStringField(TEXT("type"), Type);
	TSharedPtr<FJsonObject> Answer = Obj();
	Answer->SetBoolField(TEXT("accept"), Type == TEXT("beforeunload"));
	Send(TEXT("Page.handleJavaScriptDialog"), Answer);
}

void FChromiumBrowserWindow::HandleContextCreated(const TSharedPtr<FJsonObject>& Params)
{
	const TSharedPtr<FJsonObject>* Context = nullptr;
	if (Params->TryGetObjectField(TEXT("context"), Context) && Context && *Context)
	{
		double Id = 0.0;
		FString Origin;
		(*Context)->TryGetNumberField(TEXT("id"), Id);
		(*Context)->TryGetStringField(TEXT("origin"), Origin);
		// Stored in lower case, the same form SplitHttpUrl gives to origins.
		ContextOrigins.Add(int32(Id), Origin.ToLower());
	}
}

void FChromiumBrowserWindow::SendInterception(TFunction<void(const FDevToolsReply&)> OnDone)
{
	if (State != EState::Attached || InterceptedOrigins.Num() == 0)
	{
		// The callback is still called when nothing is sent, because SetUpSession counts it as an
		// answer.
		if (OnDone)
		{
			OnDone(FDevToolsReply());
		}
		return;
	}
	TArray<TSharedPtr<FJsonValue>> Patterns;
	for (const FString& Origin : InterceptedOrigins)
	{
		TSharedPtr<FJsonObject> Pattern = Obj();
		Pattern->SetStringField(TEXT("urlPattern"), Origin + TEXT("/*"));
		Pattern->SetStringField(TEXT("requestStage"), TEXT("Request"));
		Patterns.Add(MakeShared<FJsonValueObject>(Pattern));
	}
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetArrayField(TEXT("patterns"), Patterns);
	Send(TEXT("Fetch.enable"), Params, MoveTemp(OnDone));
}

void FChromiumBrowserWindow::HandleRequest(const TSharedPtr<FJsonObject>& Params)
{
	FString RequestId;
	Params->TryGetStringField(TEXT("requestId"), RequestId);
	const TSharedPtr<FJsonObject>* Request = nullptr;
	FString Url;
	if (Params->TryGetObjectField(TEXT("request"), Request) && Request && *Request)
	{
		(*Request)->TryGetStringField(TEXT("url"), Url);
	}
	FString Origin;
	FString Document;
	const bool bHttp = SplitHttpUrl(Url, Origin, Document);
	FWebBrowserResource Resource;
	// Zero means the request is not ours and goes on to the network; 200 and 404 are answered from
	// here.
	int32 Status = 0;
	// This test comes before the owner's delegate, so the text given to LoadString wins for its
	// own address. Fragments are already removed on both sides.
	if (bHttp && !StringDocumentUrl.IsEmpty() && Document == StringDocumentUrl)
	{
		const FTCHARToUTF8 Utf8(*StringDocumentContents);
		Resource.Data.Append(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
		Resource.MimeType = TEXT("text/html; charset=utf-8");
		Status = 200;
	}
	else if (bHttp && InterceptedOrigins.Contains(Origin))
	{
		// Everything under the origin of a page given as text is answered here, never by the
		// network: by the owner with request interception, else not found.
		if (Settings.bInterceptLoadRequests && ResourceRequestDelegate.IsBound() && ResourceRequestDelegate.Execute(Url, Resource))
		{
			Status = 200;
		}
		else
		{
			// The delegate may have filled part of the resource before it returned false; a fresh
			// one keeps that out of the 404 answer.
			Resource = FWebBrowserResource();
			Resource.MimeType = TEXT("text/plain");
			Status = 404;
		}
	}
	TSharedPtr<FJsonObject> Answer = Obj();
	Answer->SetStringField(TEXT("requestId"), RequestId);
	// A paused request waits until it is continued or fulfilled, so both paths send exactly one
	// command with its id.
	if (Status == 0)
	{
		Send(TEXT("Fetch.continueRequest"), Answer);
		return;
	}
	TArray<TSharedPtr<FJsonValue>> Headers;
	auto AddHeader = [&Headers](const TCHAR* Name, const FString& Value) {
		TSharedPtr<FJsonObject> Header = Obj();
		Header->SetStringField(TEXT("name"), Name);
		Header->SetStringField(TEXT("value"), Value);
		Headers.Add(MakeShared<FJsonValueObject>(Header));
	};
	AddHeader(TEXT("Content-Type"), Resource.MimeType);
	// The same address can be given new text by a later LoadString, so the browser must not keep
	// the old answer in its cache.
	AddHeader(TEXT("Cache-Control"), TEXT("no-store"));
	Answer->SetNumberField(TEXT("responseCode"), Status);
	Answer->SetArrayField(TEXT("responseHeaders"), Headers);
	// The protocol takes the body as base64, which also lets binary resources such as images
	// through.
	Answer->SetStringField(TEXT("body"), FBase64::Encode(Resource.Data));
	Send(TEXT("Fetch.fulfillRequest"), Answer);
}

void FChromiumBrowserWindow::HandleCrash()
{
	if (State != EState::Attached)
	{
		return;
	}
	// Still set because no load has completed since the last reopening. Giving up here stops a
	// page that crashes while loading from being reopened without end.
	if (bReopened)
	{
		HandleTargetGone(TEXT("the page crashed again"));
		return;
	}
	// A crashed page gets one more try: a new target, set up afresh, loads its document again
	// (what the crashed one was still to answer is not waited for).
	bReopened = true;
	UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: the page crashed; it is loaded again"));
	// The old session and target ids are needed for these two commands, so they come before
	// PrepareReopen clears them.
	Connection->RemoveEventHandler(SessionId);
	TSharedPtr<FJsonObject> Close = Obj();
	Close->SetStringField(TEXT("targetId"), TargetId);
	Connection->Send(TEXT("Target.closeTarget"), Close);
	PrepareReopen();
	// PrepareReopen has put the state back to WaitingForBrowser, which HandleBrowserReady
	// requires; the connection itself is still in use.
	HandleBrowserReady(Connection);
}

void FChromiumBrowserWindow::PrepareReopen()
{
	// Late answers of the old session are not this one's.
	++SetUpGeneration;
	TargetId.Reset();
	SessionId.Reset();
	MainFrameId.Reset();
	DocumentScriptId.Reset();
	ContextOrigins.Reset();
	bSettingUp = false;
	// The counters go back to zero by hand. Callbacks of the old generation no longer count down,
	// and a leftover value would hold input or pictures for good.
	ScreenshotsPending = 0;
	// Held input was meant for the page that is gone. Metrics among it are not lost, as
	// SetUpSession sends the current ones.
	HeldInput.Reset();
	bAwaitingFirstFrame = false;
	InputInFlight = 0;
	bPictureInFlight = false;
	bCheckingPicture = false;
	bChangedDuringPicture = false;
	// An address that was never sent is newer than the last one sent, so it is kept.
	// PendingScripts are kept as well and run after the new set-up.
	if (!PendingNavigation.IsSet())
	{
		PendingNavigation = LastNavigation.IsEmpty() ? FString(TEXT("about:blank")) : LastNavigation;
	}
	DropReport.Reset();
	BeginLoad();
	State = EState::WaitingForBrowser;
}

void FChromiumBrowserWindow::HandleBrowserLost(const FString& Why)
{
	HandleTargetGone(Why);
}

bool FChromiumBrowserWindow::HandleBrowserRestart(const FString& Why)
{
	// The return value tells whether the window is still to be used: false once it is gone, true
	// when it waits for a new connection.
	if (State == EState::Gone || State == EState::WaitingForBrowser)
	{
		return State != EState::Gone;
	}
	// A shown page is opened once more, as after a crash; one that has not loaded since it was last
	// opened again goes (it may be what stops the browser).
	if (State == EState::Attached && bReopened)
	{
		HandleTargetGone(Why);
		return false;
	}
	// A window that was still attaching has shown nothing yet, so a restart at that point does not
	// use up its one try.
	bReopened |= State == EState::Attached;
	PrepareReopen();
	Connection.Reset();
	return true;
}

void FChromiumBrowserWindow::HandleTargetInfo(const FString& InTitle)
{
	if (InTitle != Title)
	{
		Title = InTitle;
		TitleChangedEvent.Broadcast(Title);
	}
}

void FChromiumBrowserWindow::HandlePopup(const FString& Url)
{
	PopupEvent.Broadcast(Url);
}

bool FChromiumBrowserWindow::AdmitPopup(int32 OpenNow, double Now)
{
	// The budget starts with the first popup, as the time it counts from comes from the caller.
	if (!bPopupBudgetStarted)
	{
		PopupBudget = FRefillBudget(Timings.PopupsPerSecond, Timings.PopupBurst, Now);
		bPopupBudgetStarted = true;
	}
	// The number of open popups is tested first, so a popup refused for that reason does not spend
	// any of the budget.
	if (OpenNow < Timings.MaxOpenPopups && PopupBudget.TryPay(1.0, Now))
	{
		return true;
	}
	// Reported through GetDrops, and from there in the warning Tick writes.
	++PopupDrops;
	return false;
}

void FChromiumBrowserWindow::HandleTargetGone(const FString& Why)
{
	if (State == EState::Gone)
	{
		return;
	}
	// Read before anything changes: a page stopped while loading has to reach the Error state
	// through FailLoad, while one already shown keeps its state and just gets a log line.
	const bool bWasLoading = DocumentState == EWebBrowserDocumentState::Loading;
	State = EState::Gone;
	if (Connection && !SessionId.IsEmpty())
	{
		Connection->RemoveEventHandler(SessionId);
	}
	if (bWasLoading)
	{
		FailLoad(FString::Printf(TEXT("the page stopped: %s"), *Why));
	}
	else
	{
		UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: the page stopped: %s"), *Why);
	}
	PendingScripts.Reset();
	PendingNavigation.Reset();
}

// Size and pictures ------------------------------------------------------------------------------

FIntPoint FChromiumBrowserWindow::GetLayoutSize() const
{
	// Pixels become CSS units by dividing by the scale and rounding to nearest, never below 1. At
	// scale 1.5 a width of 1920 gives 1280, and 1000 gives 667.
	return FIntPoint(FMath::Max(1, int32(std::floor(double(ViewportSize.X) / DeviceScale + 0.5))),
		FMath::Max(1, int32(std::floor(double(ViewportSize.Y) / DeviceScale + 0.5))));
}

void FChromiumBrowserWindow::SetViewportSize(FIntPoint PixelSize)
{
	const int32 MaxSide = ChromiumBrowserWindowSettings::MaxViewportSide.Get();
	const FIntPoint Clamped(FMath::Clamp(PixelSize.X, 1, MaxSide), FMath::Clamp(PixelSize.Y, 1, MaxSide));
	// An unchanged size sends nothing, which spares the page a new layout and a picture when the
	// same size is set again.
	if (Clamped == ViewportSize)
	{
		return;
	}
	ViewportSize = Clamped;
	SendMetrics();
}

void FChromiumBrowserWindow::SetDeviceScale(float Scale)
{
	// Unlike in the constructor, a bad value leaves the present scale in place.
	if (!FMath::IsFinite(Scale) || Scale < 0.25f || Scale > 8.f)
	{
		UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: device scale %g refused (0.25 to 8)"), double(Scale));
		return;
	}
	if (Scale == DeviceScale)
	{
		return;
	}
	DeviceScale = Scale;
	SendMetrics();
}

void FChromiumBrowserWindow::SendMetrics(TFunction<void(const FDevToolsReply&)> OnDone)
{
	if (State != EState::Attached)
	{
		return;
	}
	// Sent as input so that it keeps its place among mouse events: a click worked out for the old
	// layout and held back still reaches the page before the new size does.
	SendInput(TEXT("Emulation.setDeviceMetricsOverride"), MakeMetrics(), MoveTemp(OnDone));
	RequestPicture();
}

TSharedPtr<FJsonObject> FChromiumBrowserWindow::MakeMetrics() const
{
	const FIntPoint Layout = GetLayoutSize();
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetNumberField(TEXT("width"), Layout.X);
	Params->SetNumberField(TEXT("height"), Layout.Y);
	Params->SetNumberField(TEXT("deviceScaleFactor"), DeviceScale);
	Params->SetBoolField(TEXT("mobile"), false);
	return Params;
}

UTexture* FChromiumBrowserWindow::GetTexture() const
{
	// Null until the first picture has been applied, so nobody draws an empty texture.
	return PictureSerial > 0 ? Texture : nullptr;
}

TOptional<uint8> FChromiumBrowserWindow::GetAlphaAt(const FVector2D& UV) const
{
	if (!Texture || PictureSerial == 0 || !FMath::IsFinite(UV.X) || !FMath::IsFinite(UV.Y) || UV.X < 0.0 || UV.Y < 0.0 || UV.X > 1.0 || UV.Y > 1.0)
	{
		return TOptional<uint8>();
	}
	const int32 W = Texture->GetWidth();
	const int32 H = Texture->GetHeight();
	// A coordinate of exactly 1 would fall one past the end. For a width of 100 it gives 100,
	// which is clamped to 99.
	const int32 X = FMath::Clamp(int32(UV.X * W), 0, W - 1);
	const int32 Y = FMath::Clamp(int32(UV.Y * H), 0, H - 1);
	// Alpha is the fourth byte of a BGRA pixel. At X 2, Y 1 and width 100 the index is (100 + 2) *
	// 4 + 3 = 411.
	return Texture->GetPixels()[(int64(Y) * W + X) * 4 + 3];
}

FDevToolsDrops FChromiumBrowserWindow::GetDrops() const
{
	FDevToolsDrops Drops = Connection && !SessionId.IsEmpty() ? Connection->GetDrops(SessionId) : FDevToolsDrops();
	// The connection counts what it drops for the session; popups are refused by the window
	// itself, so their number is filled in here.
	Drops.Windows = PopupDrops;
	return Drops;
}

void FChromiumBrowserWindow::Tick(double Now)
{
	const FDevToolsDrops NewBurst = DropReport.Update(GetDrops(), Now);
	if (NewBurst.Total() > 0)
	{
		UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: \"%s\" sends more than a page may (%s); what is past that is dropped (said once a burst)"), *CurrentUrl.Left(200), *NewBurst.Describe());
	}
	// FailLoad clears the deadline and leaves the Loading state, so this runs once for a load.
	if (DocumentState == EWebBrowserDocumentState::Loading && LoadDeadline > 0.0 && Now > LoadDeadline)
	{
		StopLoad();
		FailLoad(FString::Printf(TEXT("\"%s\" did not finish loading within %g s"), *(PendingNavigation.IsSet() ? PendingNavigation.GetValue() : CurrentUrl).Left(200), Timings.LoadTimeout));
	}
	// A picture waits until no input is unanswered and the page has recovered from the last
	// screenshot. bPictureWanted stays set meanwhile, so the wish is not lost, and FrameInterval
	// limits how often pictures start.
	if (State == EState::Attached && bPictureWanted && !bPictureInFlight && InputInFlight == 0 && ScreenshotsPending == 0 && DocumentState != EWebBrowserDocumentState::Loading
		&& Now - LastPictureTime >= Timings.FrameInterval)
	{
		TakePicture(Now);
	}
}

void FChromiumBrowserWindow::SendInput(const FString& Method, const TSharedPtr<FJsonObject>& Params, TFunction<void(const FDevToolsReply&)> OnReply)
{
	// Chromium places input wrongly while it takes a picture, and drops what a new document gets
	// before its first frame: input waits for both.
	if (ScreenshotsPending > 0 || bAwaitingFirstFrame)
	{
		HeldInput.Add(FHeldCommand{Method, Params, MoveTemp(OnReply)});
		return;
	}
	SendInputNow(Method, Params, MoveTemp(OnReply));
}

void FChromiumBrowserWindow::ReleaseHeldInput()
{
	// Each caller has ended just one of the two waits, so both are tested again; the one that ends
	// last releases the input.
	if (ScreenshotsPending > 0 || bAwaitingFirstFrame)
	{
		return;
	}
	TArray<FHeldCommand> Held = MoveTemp(HeldInput);
	HeldInput.Reset();
	for (FHeldCommand& Command : Held)
	{
		SendInputNow(Command.Method, Command.Params, MoveTemp(Command.OnReply));
	}
}

void FChromiumBrowserWindow::SendInputNow(const FString& Method, const TSharedPtr<FJsonObject>& Params, TFunction<void(const FDevToolsReply&)> OnReply)
{
	// Nor does a picture start before the page has taken the input.
	++InputInFlight;
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	// PrepareReopen sets the counter to zero. An answer from before that must not be taken off the
	// count of the new session.
	const uint32 Generation = SetUpGeneration;
	Send(Method, Params, [Weak, Generation, OnReply = MoveTemp(OnReply)](const FDevToolsReply& Reply) {
		TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
		if (Self && Self->SetUpGeneration == Generation && Self->InputInFlight > 0)
		{
			--Self->InputInFlight;
		}
		if (OnReply)
		{
			OnReply(Reply);
		}
	});
}

void FChromiumBrowserWindow::AfterPageFrames(int32 Frames, TFunction<void()> Then)
{
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("expression"), FString::Printf(PageFramesExpression, Frames));
	// With this the reply comes when the promise resolves, that is after the frames were drawn,
	// rather than when the expression has run.
	Params->SetBoolField(TEXT("awaitPromise"), true);
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	const uint32 Generation = SetUpGeneration;
	// Any answer ends the wait: a failed one (the document went, the command's time-out) as well.
	Send(TEXT("Runtime.evaluate"), Params, [Weak, Generation, Then = MoveTemp(Then)](const FDevToolsReply&) {
		TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
		// After a reopening Then is not called; PrepareReopen has already reset what it would have
		// changed.
		if (Self && Self->SetUpGeneration == Generation)
		{
			Then();
		}
	});
}

void FChromiumBrowserWindow::SendScreenshot(const TSharedPtr<FJsonObject>& Params, TFunction<void(const FDevToolsReply&)> OnReply)
{
	// Counted down not at the screenshot's reply but after metrics and one more frame. Those
	// metrics go through Send, because SendInput would hold them for this very counter and the
	// wait would never end.
	++ScreenshotsPending;
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	const uint32 Generation = SetUpGeneration;
	Send(TEXT("Page.captureScreenshot"), Params, [Weak, Generation, OnReply = MoveTemp(OnReply)](const FDevToolsReply& Reply) {
		if (TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin(); Self && Self->SetUpGeneration == Generation)
		{
			// Taking a picture leaves chromium's input scale wrong at device scales other than 1:
			// the page's metrics are set again before the held input goes out. The answer to that
			// comes before the page has taken the metrics for its input, so the held input also
			// waits for the page's next frame.
			Self->Send(TEXT("Emulation.setDeviceMetricsOverride"), Self->MakeMetrics(), [Weak, Generation](const FDevToolsReply&) {
				TSharedPtr<FChromiumBrowserWindow> Me = Weak.Pin();
				if (!Me || Me->SetUpGeneration != Generation)
				{
					return;
				}
				Me->AfterPageFrames(1, [Weak]() {
					TSharedPtr<FChromiumBrowserWindow> Ready = Weak.Pin();
					// Two screenshots can overlap here, as the next band may be asked for while
					// this one still waits for its frame. Input is released when the last has
					// finished.
					if (Ready && --Ready->ScreenshotsPending == 0)
					{
						Ready->ReleaseHeldInput();
					}
				});
			});
		}
		// Called right away, so decoding the picture does not wait for the metrics and the extra
		// frame.
		OnReply(Reply);
	});
}

void FChromiumBrowserWindow::FinishPicture()
{
	bPictureInFlight = false;
	bCheckingPicture = false;
	// A change seen while the picture was being taken may be missing from it, so another is asked
	// for and marked as the checking one.
	if (bChangedDuringPicture)
	{
		bChangedDuringPicture = false;
		bNextPictureChecks = true;
		RequestPicture();
	}
}

void FChromiumBrowserWindow::TakePicture(double Now)
{
	// The mark is used up by this picture: frames during it are taken as its own effect and do not
	// ask for yet another.
	bCheckingPicture = bNextPictureChecks;
	bNextPictureChecks = false;
	bPictureWanted = false;
	bPictureInFlight = true;
	LastPictureTime = Now;
	const FIntPoint Layout = GetLayoutSize();
	// Worked out from the rounded layout, so it can differ from ViewportSize: a layout of 667 at
	// scale 1.5 gives 1001 pixels for a viewport of 1000. The small subtraction keeps a product a
	// hair above a whole number from being rounded up.
	const int32 PixelWidth = int32(std::ceil(Layout.X * double(DeviceScale) - 1e-6));
	const int32 PixelHeight = int32(std::ceil(Layout.Y * double(DeviceScale) - 1e-6));
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	if (int64(PixelWidth) * PixelHeight > Timings.MaxPicturePixels)
	{
		// Clips are placed in page coordinates, so the scroll position is fetched first. If that
		// fails, zeros are used, meaning the top left of the page.
		Send(TEXT("Page.getLayoutMetrics"), Obj(), [Weak, PixelWidth, PixelHeight](const FDevToolsReply& Reply) {
			TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
			if (!Self)
			{
				return;
			}
			double PageX = 0.0;
			double PageY = 0.0;
			const TSharedPtr<FJsonObject>* Viewport = nullptr;
			if (Reply.IsOk() && Reply.Result->TryGetObjectField(TEXT("cssVisualViewport"), Viewport) && Viewport && *Viewport)
			{
				(*Viewport)->TryGetNumberField(TEXT("pageX"), PageX);
				(*Viewport)->TryGetNumberField(TEXT("pageY"), PageY);
			}
			Self->TakeBands(PixelWidth, PixelHeight, PageX, PageY);
		});
		return;
	}
	const uint64 Serial = ++PictureRequestSerial;
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("format"), TEXT("png"));
	Params->SetBoolField(TEXT("fromSurface"), true);
	// Only the viewport: a picture beyond it changes the page's emulation meanwhile.
	Params->SetBoolField(TEXT("captureBeyondViewport"), false);
	SendScreenshot(Params, [Weak, Serial](const FDevToolsReply& Reply) {
		TSharedPtr<FChromiumBrowserWindow> Self = Weak.Pin();
		FString Data;
		if (!Self || !Reply.IsOk() || !Reply.Result->TryGetStringField(TEXT("data"), Data))
		{
			if (Self)
			{
				// A failed screenshot must end the picture as well, or bPictureInFlight would stay
				// set and Tick would never start another. The texture keeps its last picture.
				Self->FinishPicture();
			}
			return;
		}
		// Decoding runs on a background thread so that a large PNG does not stall the game thread.
		// The result goes back there before the window, texture or events are touched.
		AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Weak, Serial, Data = MoveTemp(Data)]() mutable {
			int32 W = 0;
			int32 H = 0;
			TArray<uint8> Pixels;
			const bool bOk = DecodePicture(Data, W, H, Pixels);
			AsyncTask(ENamedThreads::GameThread, [Weak, Serial, bOk, W, H, Pixels = MoveTemp(Pixels)]() mutable {
				if (TSharedPtr<FChromiumBrowserWindow> Me = Weak.Pin())
				{
					if (bOk)
					{
						Me->ApplyPicture(Serial, W, H, MoveTemp(Pixels));
					}
					Me->FinishPicture();
				}
			});
		});
	});
}

void FChromiumBrowserWindow::TakeBands(int32 PixelWidth, int32 PixelHeight, double PageX, double PageY)
{
	const FIntPoint Layout = GetLayoutSize();
	// Layout rows per band: a multiple of 4, so that band edges fall on whole pixels at every
	// quarter-step scale.
	int32 BandRows = int32(double(Timings.MaxPicturePixels) / FMath::Max(1, PixelWidth) / DeviceScale);
	BandRows = FMath::Max(4, BandRows - BandRows % 4);
	TSharedRef<FPicture> Picture = MakeShared<FPicture>();
	Picture->Serial = ++PictureRequestSerial;
	Picture->Width = PixelWidth;
	Picture->Height = PixelHeight;
	Picture->Pixels.SetNumZeroed(int64(PixelWidth) * PixelHeight * 4);
	Picture->Remaining = (Layout.Y + BandRows - 1) / BandRows;
	// The bands are chained from here: each asks for the next once it has been copied, and the
	// callbacks share ownership of the buffer.
	TakeBand(Picture, 0, BandRows, PageX, PageY);
}

void FChromiumBrowserWindow::TakeBand(const TSharedRef<FPicture>& Picture, int32 Top, int32 BandRows, double PageX, double PageY)
{
	// One band at a time: chromium takes clipped pictures one after the other or mixes them up.
	const FIntPoint Layout = GetLayoutSize();
	// The last band takes what is left and may be shorter.
	const int32 Rows = FMath::Min(BandRows, Layout.Y - Top);
	// Where the band starts in the finished picture, in pixels: row 692 at scale 1.5 lands on
	// pixel row 1038.
	const int32 PixelTop = int32(std::floor(Top * double(DeviceScale) + 0.5));
	TSharedPtr<FJsonObject> Clip = Obj();
	Clip->SetNumberField(TEXT("x"), PageX);
	Clip->SetNumberField(TEXT("y"), PageY + Top);
	Clip->SetNumberField(TEXT("width"), Layout.X);
	Clip->SetNumberField(TEXT("height"), Rows);
	Clip->SetNumberField(TEXT("scale"), 1);
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("format"), TEXT("png"));
	Params->SetBoolField(TEXT("fromSurface"), true);
	// Only the viewport: a picture beyond it changes the page's emulation meanwhile.
	Params->SetBoolField(TEXT("captureBeyondViewport"), false);
	Params->SetObjectField(TEXT("clip"), Clip);
	TWeakPtr<FChromiumBrowserWindow> Weak = AsShared();
	SendScreenshot(Params, [Weak, Picture, Top, BandRows, PageX, PageY, PixelTop](const FDevToolsReply& Reply) {
		FString Data;
		const bool bHave = Reply.IsOk() && Reply.Result->TryGetStringField(TEXT("data"), Data);
		AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [Weak, Picture, Top, BandRows, PageX, PageY, PixelTop, bHave, Data = MoveTemp(Data)]() mutable {
			int32 W = 0;
			int32 H = 0;
			TArray<uint8> Pixels;
			const bool bOk = bHave && DecodePicture(Data, W, H, Pixels);
			AsyncTask(ENamedThreads::GameThread, [Weak, Picture, Top, BandRows, PageX, PageY, PixelTop, bOk, W, H, Pixels = MoveTemp(Pixels)]() mutable {
				TSharedPtr<FChromiumBrowserWindow> Me = Weak.Pin();
				if (!Me)
				{
					return;
				}
				if (bOk)
				{
					// The decoded band may be a little wider or higher than planned because of
					// rounding. Width and rows are both limited to the picture, and source and
					// target each use their own row length.
					const int32 CopyWidth = FMath::Min(W, Picture->Width);
					for (int32 Row = 0; Row < H && PixelTop + Row < Picture->Height; ++Row)
					{
						std::memcpy(&Picture->Pixels[(int64(PixelTop + Row) * Picture->Width) * 4], &Pixels[int64(Row) * W * 4], size_t(CopyWidth) * 4);
					}
				}
				Picture->bFailed |= !bOk;
				// The count goes down for failed bands too. One failure ends the chain, and since
				// the picture is then not applied, a half-filled one is never shown.
				if (--Picture->Remaining > 0 && !Picture->bFailed && Me->State == EState::Attached)
				{
					Me->TakeBand(Picture, Top + BandRows, BandRows, PageX, PageY);
					return;
				}
				if (!Picture->bFailed && Picture->Remaining == 0)
				{
					Me->ApplyPicture(Picture->Serial, Picture->Width, Picture->Height, MoveTemp(Picture->Pixels));
				}
				Me->FinishPicture();
			});
		});
	});
}

void FChromiumBrowserWindow::ApplyPicture(uint64 Serial, int32 Width, int32 Height, TArray<uint8>&& Pixels)
{
	// A picture that was overtaken by a newer request is dropped, so an older state of the page
	// does not replace a newer one.
	if (Serial != PictureRequestSerial || !Texture)
	{
		return;
	}
	Texture->SetPixels(Width, Height, MoveTemp(Pixels));
	// Raised after the pixels are in place, as GetTexture and GetAlphaAt take a value above 0 to
	// mean that there is a picture.
	++PictureSerial;
	NeedsRedrawEvent.Broadcast();
}

// Input ------------------------------------------------------------------------------------------

bool FChromiumBrowserWindow::SendMouse(const TCHAR* Type, const FGeometry& MyGeometry, const FPointerEvent& MouseEvent, int32 ClickCount)
{
	if (State != EState::Attached)
	{
		return false;
	}
	const FVector2D Size = MyGeometry.GetLocalSize();
	// Written as a negated comparison so that a size that is not a number is refused along with
	// zero; the size is divided by below.
	if (!(Size.X > 0.0) || !(Size.Y > 0.0))
	{
		return false;
	}
	const FVector2D Local = MyGeometry.AbsoluteToLocal(MouseEvent.GetScreenSpacePosition());
	if (!FMath::IsFinite(Local.X) || !FMath::IsFinite(Local.Y))
	{
		return false;
	}
	const FIntPoint Layout = GetLayoutSize();
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("type"), Type);
	// The widget may be drawn at another size than the page, so positions are scaled by their
	// share. A point at 400 in a widget 800 wide, with a layout of 1280, becomes 640. The result
	// is in CSS units and needs no device scale.
	Params->SetNumberField(TEXT("x"), Local.X / Size.X * Layout.X);
	Params->SetNumberField(TEXT("y"), Local.Y / Size.Y * Layout.Y);
	Params->SetNumberField(TEXT("modifiers"), WebBrowserModifierBits(MouseEvent.GetModifierKeys()));
	Params->SetNumberField(TEXT("buttons"), PressedButtons);
	if (FCString::Strcmp(Type, TEXT("mouseWheel")) == 0)
	{
		const float Delta = FMath::IsFinite(MouseEvent.GetWheelDelta()) ? MouseEvent.GetWheelDelta() : 0.f;
		Params->SetNumberField(TEXT("deltaX"), 0);
		// Slate gives a positive delta for turning the wheel up, while the page scrolls up for a
		// negative deltaY. One notch up becomes -100.
		Params->SetNumberField(TEXT("deltaY"), -100.0 * Delta);
	}
	else if (ClickCount > 0)
	{
		Params->SetStringField(TEXT("button"), ButtonName(MouseEvent.GetEffectingButton()));
		Params->SetNumberField(TEXT("clickCount"), ClickCount);
	}
	SendInput(TEXT("Input.dispatchMouseEvent"), Params);
	return true;
}

FReply FChromiumBrowserWindow::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	// The mask is updated even if the event cannot be sent, so it keeps matching the real buttons.
	PressedButtons |= ButtonBit(MouseEvent.GetEffectingButton());
	LastClickCount = 1;
	return SendMouse(TEXT("mousePressed"), MyGeometry, MouseEvent, LastClickCount) ? FReply::Handled() : FReply::Unhandled();
}

FReply FChromiumBrowserWindow::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	// Cleared before sending, because "buttons" must no longer contain the button being released.
	PressedButtons &= ~ButtonBit(MouseEvent.GetEffectingButton());
	// Repeats the count of the press it belongs to, so press and release form one click or double
	// click.
	return SendMouse(TEXT("mouseReleased"), MyGeometry, MouseEvent, LastClickCount) ? FReply::Handled() : FReply::Unhandled();
}

FReply FChromiumBrowserWindow::OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	// Slate reports the second press of a double click through this method instead of
	// OnMouseButtonDown, so the button has to be marked as held here too.
	PressedButtons |= ButtonBit(MouseEvent.GetEffectingButton());
	LastClickCount = 2;
	return SendMouse(TEXT("mousePressed"), MyGeometry, MouseEvent, LastClickCount) ? FReply::Handled() : FReply::Unhandled();
}

FReply FChromiumBrowserWindow::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return SendMouse(TEXT("mouseMoved"), MyGeometry, MouseEvent, 0) ? FReply::Handled() : FReply::Unhandled();
}

FReply FChromiumBrowserWindow::OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	return SendMouse(TEXT("mouseWheel"), MyGeometry, MouseEvent, 0) ? FReply::Handled() : FReply::Unhandled();
}

void FChromiumBrowserWindow::OnMouseLeave(const FPointerEvent& /*MouseEvent*/)
{
	if (State != EState::Attached)
	{
		return;
	}
	// The pointer is outside the page: hover states end.
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("type"), TEXT("mouseMoved"));
	Params->SetNumberField(TEXT("x"), -1);
	Params->SetNumberField(TEXT("y"), -1);
	SendInput(TEXT("Input.dispatchMouseEvent"), Params);
}

void FChromiumBrowserWindow::SendKey(const TCHAR* Type, const FKeyEvent& InKeyEvent)
{
	FWebBrowserKey Key;
	// Keys without a web counterpart are left out, though OnKeyDown and OnKeyUp still report them
	// as handled.
	if (!WebBrowserKeyFor(InKeyEvent.GetKey(), InKeyEvent.IsShiftDown(), Key))
	{
		return;
	}
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("type"), Type);
	Params->SetStringField(TEXT("key"), Key.Key);
	Params->SetStringField(TEXT("code"), Key.Code);
	Params->SetNumberField(TEXT("windowsVirtualKeyCode"), Key.KeyCode);
	Params->SetNumberField(TEXT("nativeVirtualKeyCode"), Key.KeyCode);
	Params->SetNumberField(TEXT("modifiers"), WebBrowserModifierBits(InKeyEvent.GetModifierKeys()));
	Params->SetBoolField(TEXT("autoRepeat"), InKeyEvent.IsRepeat());
	SendInput(TEXT("Input.dispatchKeyEvent"), Params);
}

bool FChromiumBrowserWindow::OnKeyDown(const FKeyEvent& InKeyEvent)
{
	if (State != EState::Attached)
	{
		return false;
	}
	// A raw key press carries no text; the character follows from OnKeyChar. A press with text
	// would enter it twice.
	SendKey(TEXT("rawKeyDown"), InKeyEvent);
	return true;
}

bool FChromiumBrowserWindow::OnKeyUp(const FKeyEvent& InKeyEvent)
{
	if (State != EState::Attached)
	{
		return false;
	}
	SendKey(TEXT("keyUp"), InKeyEvent);
	return true;
}

bool FChromiumBrowserWindow::OnKeyChar(const FCharacterEvent& InCharacterEvent)
{
	const TCHAR C = InCharacterEvent.GetCharacter();
	// Control characters other than Enter come with their key's own event.
	if (State != EState::Attached || (C < 0x20 && C != TEXT('\r')) || C == 0x7f)
	{
		return false;
	}
	// The character event carries the typed text, already formed by the keyboard layout, so no key
	// code is needed.
	const FString Text = FString::Chr(C);
	TSharedPtr<FJsonObject> Params = Obj();
	Params->SetStringField(TEXT("type"), TEXT("char"));
	Params->SetStringField(TEXT("text"), Text);
	Params->SetStringField(TEXT("unmodifiedText"), Text);
	Params->SetStringField(TEXT("key"), Text);
	Params->SetNumberField(TEXT("modifiers"), WebBrowserModifierBits(InCharacterEvent.GetModifierKeys()));
	SendInput(TEXT("Input.dispatchKeyEvent"), Params);
	return true;
}

void FChromiumBrowserWindow::OnFocus(bool /*bSetFocus*/)
{
	// The page keeps the focus (focus emulation): fields react to clicks and keys whatever the
	// widget's focus.
}
