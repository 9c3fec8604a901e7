// The process-wide browser: starts chromium for the first page, connects to it, hands the
// connection to each page and ends chromium with the process (or Shutdown). A browser that stops
// starts again at once and its pages are opened in it again, a few times at most.
#pragma once

#include "ChromiumBrowserWindow.h"
#include "ChromiumProcess.h"
#include "DevToolsIntake.h"
#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "IWebBrowserSingleton.h"

class FDevToolsConnection;

class FWebBrowserSingleton : public IWebBrowserSingleton
{
public:
	FWebBrowserSingleton();
	~FWebBrowserSingleton() override;

	TSharedPtr<IWebBrowserWindow> CreateBrowserWindow(const FCreateBrowserWindowSettings& Settings) override;
	bool IsAvailable() const override;
	FString GetProfileDir() const override { return Process.GetProfileDir(); }
	void Shutdown() override;

	bool Tick();
	int32 GetProcessId() const { return Process.GetProcessId(); }
	// Windows that pages opened, not closed yet.
	int32 GetPopupCount() const { return Popups.Num(); }

private:
	enum class EState : uint8
	{
		NotStarted,
		Starting,
		Connecting,
		Ready,
		Failed,
	};

	void Start();
	void HandleConnected();
	void HandleBrowserEvent(const FString& Method, const TSharedPtr<FJsonObject>& Params);
	void HandleTargetCreated(const TSharedPtr<FJsonObject>& Params);
	void HandleTargetInfoChanged(const TSharedPtr<FJsonObject>& Params);
	void HandleTargetDestroyed(const TSharedPtr<FJsonObject>& Params);
	struct FEventRow
	{
		FString Method;
		void (FWebBrowserSingleton::*Handle)(const TSharedPtr<FJsonObject>& Params);
	};
	static const TArray<FEventRow>& EventRows();
	void Fail(const FString& Why);
	TSharedPtr<FChromiumBrowserWindow> FindWindow(const FString& TargetId) const;
	void HandlePopupAddress(const FString& TargetId, const FString& Url);
	void ClosePopup(const FString& TargetId);

	// Windows that pages opened, until their address is known.
	struct FPopup
	{
		TWeakPtr<FChromiumBrowserWindow> Opener;
		double Deadline = 0.0;
	};
	TMap<FString, FPopup> Popups;
	void ReadSettings();

	EState State = EState::NotStarted;
	FChromiumProcess Process;
	TSharedPtr<FDevToolsConnection> Connection;
	TArray<TWeakPtr<FChromiumBrowserWindow>> Windows;
	FWebBrowserTimings Timings;
	double StartTimeout = 20.0;
	double StartDeadline = 0.0;
	bool bToldUnavailable = false;
	FString LostWhy;
	FDevToolsDropReport BrowserDrops;
	// Restarts since the browser last started afresh (Engine.ini [WebBrowser] MaxRestarts, 3).
	int32 Restarts = 0;
	// How long a window a page opened may stay before it is closed without its address.
	double PopupSeconds = 2.0;
	FTSTicker::FDelegateHandle TickHandle;
};
