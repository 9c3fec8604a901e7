/*
 * Drives one browser process through a state machine that a ticker advances. The first page
 * request starts the program; Tick polls for its address and connects, and the open connection is
 * handed to the pages waiting in the shared window list. Browser events pass through one handler
 * table, which tells pages about their titles and closures and reports windows they open back to
 * them. Failures seen by Tick go to Fail, which tears the session down and either starts again or
 * stays failed until Shutdown. Pages are held weakly, so their owners decide how long they live.
 */
#include "WebBrowserSingleton.h"

#include "DevToolsConnection.h"
#include "Dom/JsonObject.h"
#include "HAL/PlatformTime.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "WebBrowserLog.h"
#include "WebBrowserModule.h"

namespace
{
	const TCHAR* const SettingsSection = TEXT("WebBrowser");
}

namespace WebBrowserSingletonSettings
{
	const TLimitSetting<double> StartTimeout(SettingsSection, TEXT("StartTimeout"), 20.0, 0.1, 3600.0);
	const TLimitSetting<double> LoadTimeout(SettingsSection, TEXT("LoadTimeout"), 30.0, 0.1, 3600.0);
	const TLimitSetting<double> FrameRate(SettingsSection, TEXT("FrameRate"), 20.0, 0.1, 240.0);
	// The default is 2097152 pixels, enough for 1920 x 1080 (2073600).
	const TLimitSetting<int64> MaxPicturePixels(SettingsSection, TEXT("MaxPicturePixels"), int64(1) << 21, 4096, int64(8192) * 8192);
	const TLimitSetting<int32> MaxRestarts(SettingsSection, TEXT("MaxRestarts"), 3, 0, 1000);
	const TLimitSetting<double> PopupCloseSeconds(SettingsSection, TEXT("PopupCloseSeconds"), 2.0, 0.1, 60.0);
}

FWebBrowserSingleton::FWebBrowserSingleton()
{
	TickHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("WebBrowser"), 0.f, [this](float) { return Tick(); });
}

FWebBrowserSingleton::~FWebBrowserSingleton()
{
	// The ticker's lambda holds a bare this, so it goes before anything it uses is torn down.
	FTSTicker::RemoveTicker(TickHandle);
	Shutdown();
}

void FWebBrowserSingleton::ReadSettings()
{
	using namespace WebBrowserSingletonSettings;
	// Qualified because the member of the same name hides the setting here.
	StartTimeout = WebBrowserSingletonSettings::StartTimeout.Get();
	Timings.LoadTimeout = LoadTimeout.Get();
	// A rate becomes seconds between pictures: 20 a second gives 0.05.
	Timings.FrameInterval = 1.0 / FrameRate.Get();
	Timings.MaxPicturePixels = MaxPicturePixels.Get();
	PopupSeconds = PopupCloseSeconds.Get();
}

// Before the first start this only looks for the program; afterwards the state decides, so a
// failed browser stays unavailable even if the program is found.
bool FWebBrowserSingleton::IsAvailable() const
{
	return State == EState::NotStarted ? !IWebBrowserModule::FindBrowserProgram().IsEmpty() : State != EState::Failed;
}

TSharedPtr<IWebBrowserWindow> FWebBrowserSingleton::CreateBrowserWindow(const FCreateBrowserWindowSettings& Settings)
{
	if (State == EState::NotStarted)
	{
		Start();
	}
	if (State == EState::Failed)
	{
		return nullptr;
	}
	TSharedPtr<FChromiumBrowserWindow> Window = MakeShared<FChromiumBrowserWindow>(Settings, Timings);
	Windows.RemoveAll([](const TWeakPtr<FChromiumBrowserWindow>& W) { return !W.IsValid(); });
	Windows.Add(Window);
	// A page made earlier than this gets its connection from HandleConnected instead.
	if (State == EState::Ready)
	{
		Window->HandleBrowserReady(Connection);
	}
	return Window;
}

// Also runs on each restart, so settings are read afresh. It returns without waiting: Tick follows
// the program from here.
void FWebBrowserSingleton::Start()
{
	ReadSettings();
	// Used just to name the configured program in the warning.
	FString Setting;
	if (GConfig)
	{
		GConfig->GetString(SettingsSection, TEXT("BrowserPath"), Setting, GEngineIni);
	}
	const FString Program = IWebBrowserModule::FindBrowserProgram();
	if (Program.IsEmpty())
	{
		State = EState::Failed;
		if (!bToldUnavailable)
		{
			bToldUnavailable = true;
			UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: no browser \"%s\" is installed; web pages are not shown"), Setting.IsEmpty() ? TEXT("chromium") : *Setting);
		}
		return;
	}
	if (!Process.Start(Program))
	{
		Fail(TEXT("it did not start"));
		return;
	}
	State = EState::Starting;
	// One deadline covers both finding the address and opening the connection.
	StartDeadline = FPlatformTime::Seconds() + StartTimeout;
}

bool FWebBrowserSingleton::Tick()
{
	const double Now = FPlatformTime::Seconds();
	if (!LostWhy.IsEmpty())
	{
		// Taken out before Fail, which may already begin a new start; one loss is then handled
		// once.
		const FString Why = MoveTemp(LostWhy);
		LostWhy.Reset();
		Fail(Why);
	}
	if (State == EState::Starting || State == EState::Connecting)
	{
		if (!Process.IsRunning())
		{
			Fail(TEXT("it ended while starting"));
		}
		else if (Now > StartDeadline)
		{
			Fail(FString::Printf(TEXT("it did not start within %g s"), StartTimeout));
		}
		else if (State == EState::Starting)
		{
			const FString Url = Process.PollDevToolsUrl();
			if (!Url.IsEmpty())
			{
				State = EState::Connecting;
				Connection = MakeShared<FDevToolsConnection>();
				Connection->OnOpened = [this] { HandleConnected(); };
				// Handled on the next tick, outside the socket's own event.
				Connection->OnLost = [this](const FString& Why) { LostWhy = Why; };
				Connection->Connect(Url);
			}
		}
	}
	else if (State == EState::Ready)
	{
		Connection->Tick(Now);
		const FDevToolsDrops NewBurst = BrowserDrops.Update(Connection->GetDrops(FString()), Now);
		if (NewBurst.Total() > 0)
		{
			UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: the browser sends more than it may (%s); what is past that is dropped (said once a burst)"), *NewBurst.Describe());
		}
		// Ids are copied first because ClosePopup removes entries from the map being walked.
		TArray<FString> Late;
		for (const TPair<FString, FPopup>& Popup : Popups)
		{
			if (Now > Popup.Value.Deadline)
			{
				Late.Add(Popup.Key);
			}
		}
		for (const FString& TargetId : Late)
		{
			ClosePopup(TargetId);
		}
		if (State == EState::Ready && !Process.IsRunning())
		{
			Fail(TEXT("it ended"));
		}
	}
	// Walked by index, with the count read each round, so a page made during a Tick call does not
	// invalidate the loop.
	for (int32 I = 0; I < Windows.Num(); ++I)
	{
		if (TSharedPtr<FChromiumBrowserWindow> Window = Windows[I].Pin())
		{
			Window->Tick(Now);
		}
	}
	Windows.RemoveAll([](const TWeakPtr<FChromiumBrowserWindow>& W) { return !W.IsValid(); });
	// True keeps the ticker registered.
	return true;
}

void FWebBrowserSingleton::HandleConnected()
{
	if (State != EState::Connecting)
	{
		return;
	}
	// Set before pages are told: a page made from one of their handlers then gets the connection
	// in CreateBrowserWindow, and is not in the copy walked below.
	State = EState::Ready;
	TArray<FString> Methods;
	for (const FEventRow& Row : EventRows())
	{
		Methods.Add(Row.Method);
	}
	// The handler is in place before discovery is turned on, since that makes the browser start
	// sending target events.
	Connection->SetEventHandler(FString(), Methods, [this](const FString& Method, const TSharedPtr<FJsonObject>& Params) { HandleBrowserEvent(Method, Params); });
	TSharedPtr<FJsonObject> Discover = MakeShared<FJsonObject>();
	Discover->SetBoolField(TEXT("discover"), true);
	Connection->Send(TEXT("Target.setDiscoverTargets"), Discover);
	TArray<TWeakPtr<FChromiumBrowserWindow>> Waiting = Windows;
	for (const TWeakPtr<FChromiumBrowserWindow>& Weak : Waiting)
	{
		if (TSharedPtr<FChromiumBrowserWindow> Window = Weak.Pin())
		{
			Window->HandleBrowserReady(Connection);
		}
	}
}

// Settles a popup once it has a real address. One created at about:blank stays in the map until a
// later info change names its address or its deadline passes. Targets that are not popups are
// ignored.
void FWebBrowserSingleton::HandlePopupAddress(const FString& TargetId, const FString& Url)
{
	FPopup* Popup = Popups.Find(TargetId);
	if (!Popup || Url.IsEmpty() || Url == TEXT("about:blank"))
	{
		return;
	}
	// Pinned before ClosePopup, which removes the entry Popup points to. With the entry gone
	// first, later events for this target cannot report it twice.
	TSharedPtr<FChromiumBrowserWindow> Opener = Popup->Opener.Pin();
	ClosePopup(TargetId);
	if (Opener)
	{
		Opener->HandlePopup(Url);
	}
}

void FWebBrowserSingleton::ClosePopup(const FString& TargetId)
{
	Popups.Remove(TargetId);
	if (Connection)
	{
		TSharedPtr<FJsonObject> Close = MakeShared<FJsonObject>();
		Close->SetStringField(TEXT("targetId"), TargetId);
		Connection->Send(TEXT("Target.closeTarget"), Close);
	}
}

// An empty id matches nothing, so a target without an opener is not tied to a page that has no
// target id yet.
TSharedPtr<FChromiumBrowserWindow> FWebBrowserSingleton::FindWindow(const FString& TargetId) const
{
	for (const TWeakPtr<FChromiumBrowserWindow>& Weak : Windows)
	{
		TSharedPtr<FChromiumBrowserWindow> Window = Weak.Pin();
		if (Window && !TargetId.IsEmpty() && Window->GetTargetId() == TargetId)
		{
			return Window;
		}
	}
	return nullptr;
}

// The browser's own events and what each does: only these reach the game thread.
const TArray<FWebBrowserSingleton::FEventRow>& FWebBrowserSingleton::EventRows()
{
	// HandleConnected subscribes to these names and HandleBrowserEvent dispatches by the same
	// rows, so a new event needs one row and its handler.
	static const TArray<FEventRow> Rows = {
		{TEXT("Target.targetCreated"), &FWebBrowserSingleton::HandleTargetCreated},
		{TEXT("Target.targetInfoChanged"), &FWebBrowserSingleton::HandleTargetInfoChanged},
		{TEXT("Target.targetDestroyed"), &FWebBrowserSingleton::HandleTargetDestroyed},
	};
	return Rows;
}

void FWebBrowserSingleton::HandleBrowserEvent(const FString& Method, const TSharedPtr<FJsonObject>& Params)
{
	if (const FEventRow* Row = EventRows().FindByPredicate([&Method](const FEventRow& R) { return R.Method == Method; }))
	{
		(this->*Row->Handle)(Params);
	}
}

namespace
{
	struct FTargetInfo
	{
		FString TargetId;
		FString Url;
		FString Title;
		FString OpenerId;
	};

	// An event's targetInfo; false without one.
	bool ReadTargetInfo(const TSharedPtr<FJsonObject>& Params, FTargetInfo& Out)
	{
		const TSharedPtr<FJsonObject>* Info = nullptr;
		if (!Params->TryGetObjectField(TEXT("targetInfo"), Info) || !Info || !*Info)
		{
			return false;
		}
		(*Info)->TryGetStringField(TEXT("targetId"), Out.TargetId);
		(*Info)->TryGetStringField(TEXT("url"), Out.Url);
		(*Info)->TryGetStringField(TEXT("title"), Out.Title);
		(*Info)->TryGetStringField(TEXT("openerId"), Out.OpenerId);
		// Absent strings stay empty, which the callers accept: an empty id finds no page and an
		// empty address leaves a popup waiting.
		return true;
	}
}

void FWebBrowserSingleton::HandleTargetCreated(const TSharedPtr<FJsonObject>& Params)
{
	FTargetInfo Info;
	if (!ReadTargetInfo(Params, Info))
	{
		return;
	}
	if (TSharedPtr<FChromiumBrowserWindow> Window = FindWindow(Info.OpenerId))
	{
		// Pages do not open windows of their own: the new one is closed once its address is
		// known (or after a while), and its owner told the address.
		FPopup& Popup = Popups.Add(Info.TargetId);
		Popup.Opener = Window;
		Popup.Deadline = FPlatformTime::Seconds() + PopupSeconds;
		// The address may be known already, in which case the popup is closed at once.
		HandlePopupAddress(Info.TargetId, Info.Url);
	}
}

// The target may be a page or a waiting popup, so both are tried; the one that does not apply does
// nothing.
void FWebBrowserSingleton::HandleTargetInfoChanged(const TSharedPtr<FJsonObject>& Params)
{
	FTargetInfo Info;
	if (!ReadTargetInfo(Params, Info))
	{
		return;
	}
	if (TSharedPtr<FChromiumBrowserWindow> Window = FindWindow(Info.TargetId))
	{
		Window->HandleTargetInfo(Info.Title);
	}
	HandlePopupAddress(Info.TargetId, Info.Url);
}

void FWebBrowserSingleton::HandleTargetDestroyed(const TSharedPtr<FJsonObject>& Params)
{
	// A crash is the page's own event (it is loaded again); a closed target is gone.
	FString TargetId;
	Params->TryGetStringField(TEXT("targetId"), TargetId);
	if (TSharedPtr<FChromiumBrowserWindow> Window = FindWindow(TargetId))
	{
		Window->HandleTargetGone(TEXT("the page was closed"));
	}
}

// Ends the current session, and does nothing when none is under way. With a limit of 3, the first
// three failures restart the browser and the fourth leaves it Failed. The count is not cleared by
// a successful start, just by Shutdown.
void FWebBrowserSingleton::Fail(const FString& Why)
{
	if (State == EState::Failed || State == EState::NotStarted)
	{
		return;
	}
	// A browser that stopped starts again at once with its pages, a few times at most.
	const bool bRestart = Restarts < WebBrowserSingletonSettings::MaxRestarts.Get();
	++Restarts;
	UE_LOG(LogWebBrowser, Warning, TEXT("Web pages: the browser stopped (%s); %s"), *Why,
		bRestart ? TEXT("it starts again and its pages are opened again") : TEXT("web pages are not shown"));
	TArray<TWeakPtr<FChromiumBrowserWindow>> Waiting;
	// Walks a copy, so a page's handler may change Windows meanwhile. Pages that decline the
	// restart are told the browser is lost and drop out of the list.
	for (const TWeakPtr<FChromiumBrowserWindow>& Weak : TArray<TWeakPtr<FChromiumBrowserWindow>>(Windows))
	{
		TSharedPtr<FChromiumBrowserWindow> Window = Weak.Pin();
		if (Window && bRestart && Window->HandleBrowserRestart(Why))
		{
			Waiting.Add(Window);
		}
		else if (Window)
		{
			Window->HandleBrowserLost(Why);
		}
	}
	if (Connection)
	{
		// Callbacks are cleared before Close, so closing on purpose is not recorded as a new loss.
		Connection->OnLost = nullptr;
		Connection->OnOpened = nullptr;
		Connection->Close();
		Connection.Reset();
	}
	Windows = MoveTemp(Waiting);
	Popups.Reset();
	BrowserDrops.Reset();
	Process.Stop();
	State = bRestart ? EState::NotStarted : EState::Failed;
	// With no page left to reopen, the next CreateBrowserWindow starts the browser instead.
	if (bRestart && Windows.Num() > 0)
	{
		Start();
	}
}

void FWebBrowserSingleton::Shutdown()
{
	if (Connection)
	{
		Connection->OnLost = nullptr;
		Connection->OnOpened = nullptr;
		Connection->Close();
		Connection.Reset();
	}
	// The list is emptied before pages are told, so their handlers see no pages left here.
	TArray<TWeakPtr<FChromiumBrowserWindow>> Lost = MoveTemp(Windows);
	Windows.Reset();
	for (const TWeakPtr<FChromiumBrowserWindow>& Weak : Lost)
	{
		if (TSharedPtr<FChromiumBrowserWindow> Window = Weak.Pin())
		{
			Window->HandleBrowserLost(TEXT("the browser was shut down"));
		}
	}
	Process.Stop();
	Popups.Reset();
	LostWhy.Reset();
	// The restart cap guards against a browser that keeps dying; one shut down on purpose
	// starts afresh.
	Restarts = 0;
	// Leaves Failed as well, so the next page request tries a new start.
	State = EState::NotStarted;
}
