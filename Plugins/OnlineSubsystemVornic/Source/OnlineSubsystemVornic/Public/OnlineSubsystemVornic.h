// The viewer's online subsystem "Vornic": owns the identity, session, friends and party interfaces,
// an engine voice interface and the online async-task thread with its task manager. Every server
// exchange of these interfaces is a task on its serial queue.
#pragma once

#include "CoreMinimal.h"
#include "OnlineSubsystemImpl.h"

#include <atomic>

class FOnlineAsyncTask;
class FOnlineAsyncTaskManagerVornic;
class FOnlineFriendsVornic;
class FOnlineIdentityVornic;
class FOnlinePartySystemVornic;
class FOnlineSessionVornic;
class FRunnableThread;

using FOnlineIdentityVornicPtr = TSharedPtr<FOnlineIdentityVornic, ESPMode::ThreadSafe>;
using FOnlineSessionVornicPtr = TSharedPtr<FOnlineSessionVornic, ESPMode::ThreadSafe>;
using FOnlineFriendsVornicPtr = TSharedPtr<FOnlineFriendsVornic, ESPMode::ThreadSafe>;
using FOnlinePartySystemVornicPtr = TSharedPtr<FOnlinePartySystemVornic, ESPMode::ThreadSafe>;

class ONLINESUBSYSTEMVORNIC_API FOnlineSubsystemVornic : public FOnlineSubsystemImpl
{
public:
	FOnlineSubsystemVornic(FName InSubsystemName, FName InInstanceName);
	~FOnlineSubsystemVornic() override;

	IOnlineSessionPtr GetSessionInterface() const override;
	IOnlineFriendsPtr GetFriendsInterface() const override;
	IOnlinePartyPtr GetPartyInterface() const override;
	IOnlineVoicePtr GetVoiceInterface() const override;
	IOnlineIdentityPtr GetIdentityInterface() const override;

	bool Init() override;
	bool Shutdown() override;
	FString GetAppId() const override { return FString(); }
	bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) override;
	FText GetOnlineServiceName() const override;
	bool Tick(float DeltaTime) override;

	// Hands a task to the serial queue; the task manager deletes it once it has finished. A task
	// queued without a task manager (before Init, after Shutdown) is deleted unreported.
	void QueueAsyncTask(FOnlineAsyncTask* Task);

	// The interfaces as their own classes (null before Init and after Shutdown).
	FOnlineIdentityVornicPtr GetIdentityVornic() const { return IdentityInterface; }
	FOnlinePartySystemVornicPtr GetPartyVornic() const { return PartyInterface; }
	FOnlineFriendsVornicPtr GetFriendsVornic() const { return FriendsInterface; }
	FOnlineSessionVornicPtr GetSessionVornic() const { return SessionInterface; }
	FOnlineAsyncTaskManagerVornic* GetAsyncTaskManager() const { return OnlineAsyncTaskThreadRunnable; }
	// The online thread's name ("OnlineAsyncTaskThreadVornic <instance>(<n>)"), empty without one.
	FString GetAsyncTaskThreadName() const;

	// Numbers the online threads of all instances of a run (the first is 1).
	static std::atomic<int32> TaskCounter;

private:
	FOnlineSessionVornicPtr SessionInterface;
	FOnlineFriendsVornicPtr FriendsInterface;
	FOnlinePartySystemVornicPtr PartyInterface;
	mutable IOnlineVoicePtr VoiceInterface;
	mutable bool bVoiceInterfaceInitialized = false;
	FOnlineIdentityVornicPtr IdentityInterface;
	FOnlineAsyncTaskManagerVornic* OnlineAsyncTaskThreadRunnable = nullptr;
	FRunnableThread* OnlineAsyncTaskThread = nullptr;
	FString AsyncTaskThreadName;
};

using FOnlineSubsystemVornicPtr = TSharedPtr<FOnlineSubsystemVornic, ESPMode::ThreadSafe>;
