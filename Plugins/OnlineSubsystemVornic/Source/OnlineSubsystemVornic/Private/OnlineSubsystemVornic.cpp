#include "OnlineSubsystemVornic.h"

#include "HAL/RunnableThread.h"
#include "Interfaces/OnlineFriendsInterface.h"
#include "Interfaces/OnlinePartyInterface.h"
#include "Interfaces/OnlineSessionInterface.h"
#include "Interfaces/VoiceInterface.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineFriendsInterfaceVornic.h"
#include "OnlineIdentityVornic.h"
#include "OnlinePartyInterfaceVornic.h"
#include "OnlineSessionInterfaceVornic.h"
#include "VoiceInterfaceImpl.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlineVornic, Log, All);

std::atomic<int32> FOnlineSubsystemVornic::TaskCounter{0};

FOnlineSubsystemVornic::FOnlineSubsystemVornic(FName InSubsystemName, FName InInstanceName) : FOnlineSubsystemImpl(InSubsystemName, InInstanceName)
{
}

FOnlineSubsystemVornic::~FOnlineSubsystemVornic()
{
	// Shutdown normally ran already; a subsystem dropped without it stops its thread here.
	if (OnlineAsyncTaskThread != nullptr || OnlineAsyncTaskThreadRunnable != nullptr)
	{
		Shutdown();
	}
}

IOnlineSessionPtr FOnlineSubsystemVornic::GetSessionInterface() const
{
	return SessionInterface;
}

IOnlineFriendsPtr FOnlineSubsystemVornic::GetFriendsInterface() const
{
	return FriendsInterface;
}

IOnlinePartyPtr FOnlineSubsystemVornic::GetPartyInterface() const
{
	return PartyInterface;
}

IOnlineIdentityPtr FOnlineSubsystemVornic::GetIdentityInterface() const
{
	return IdentityInterface;
}

IOnlineVoicePtr FOnlineSubsystemVornic::GetVoiceInterface() const
{
	if (VoiceInterface.IsValid() && !bVoiceInterfaceInitialized)
	{
		if (!VoiceInterface->Init())
		{
			VoiceInterface.Reset();
		}
	}
	// Attempted once, whatever its outcome.
	bVoiceInterfaceInitialized = true;
	return VoiceInterface;
}

bool FOnlineSubsystemVornic::Init()
{
	OnlineAsyncTaskThreadRunnable = new FOnlineAsyncTaskManagerVornic(this);
	const int32 Number = ++TaskCounter;
	AsyncTaskThreadName = FString::Printf(TEXT("OnlineAsyncTaskThreadVornic %s(%d)"), *InstanceName.ToString(), Number);
	OnlineAsyncTaskThread = FRunnableThread::Create(OnlineAsyncTaskThreadRunnable, *AsyncTaskThreadName, 128 * 1024, TPri_Normal);
	if (OnlineAsyncTaskThread == nullptr)
	{
		UE_LOG(LogOnlineVornic, Warning, TEXT("The online task thread could not be started"));
	}

	IdentityInterface = MakeShared<FOnlineIdentityVornic, ESPMode::ThreadSafe>(this);
	SessionInterface = MakeShared<FOnlineSessionVornic, ESPMode::ThreadSafe>(this);
	FriendsInterface = MakeShared<FOnlineFriendsVornic, ESPMode::ThreadSafe>(this);
	PartyInterface = MakeShared<FOnlinePartySystemVornic, ESPMode::ThreadSafe>(this);
	PartyInterface->BindEvents();
	// Started when first asked for.
	VoiceInterface = MakeShared<FOnlineVoiceImpl, ESPMode::ThreadSafe>(this);
	bVoiceInterfaceInitialized = false;
	return true;
}

bool FOnlineSubsystemVornic::Shutdown()
{
	FOnlineSubsystemImpl::Shutdown();
	if (OnlineAsyncTaskThread != nullptr)
	{
		OnlineAsyncTaskThread->Kill(true);
		delete OnlineAsyncTaskThread;
		OnlineAsyncTaskThread = nullptr;
	}
	// Tasks still queued or under way are dropped unreported.
	delete OnlineAsyncTaskThreadRunnable;
	OnlineAsyncTaskThreadRunnable = nullptr;

	if (VoiceInterface.IsValid() && bVoiceInterfaceInitialized)
	{
		VoiceInterface->Shutdown();
	}
	VoiceInterface.Reset();
	IdentityInterface.Reset();
	SessionInterface.Reset();
	FriendsInterface.Reset();
	PartyInterface.Reset();
	return true;
}

bool FOnlineSubsystemVornic::Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar)
{
	return FOnlineSubsystemImpl::Exec(InWorld, Cmd, Ar);
}

FText FOnlineSubsystemVornic::GetOnlineServiceName() const
{
	return NSLOCTEXT("OnlineSubsystemVornic", "OnlineServiceName", "Vornic");
}

bool FOnlineSubsystemVornic::Tick(float DeltaTime)
{
	if (!FOnlineSubsystemImpl::Tick(DeltaTime))
	{
		return false;
	}
	if (OnlineAsyncTaskThreadRunnable != nullptr)
	{
		OnlineAsyncTaskThreadRunnable->GameTick();
	}
	if (SessionInterface.IsValid())
	{
		SessionInterface->Tick(DeltaTime);
	}
	if (VoiceInterface.IsValid() && bVoiceInterfaceInitialized)
	{
		VoiceInterface->Tick(DeltaTime);
	}
	return true;
}

void FOnlineSubsystemVornic::QueueAsyncTask(FOnlineAsyncTask* Task)
{
	if (Task == nullptr)
	{
		return;
	}
	if (OnlineAsyncTaskThreadRunnable == nullptr)
	{
		UE_LOG(LogOnlineVornic, Warning, TEXT("Online task dropped (the subsystem is not running): %s"), *Task->ToString());
		delete Task;
		return;
	}
	OnlineAsyncTaskThreadRunnable->AddToInQueue(Task);
}

FString FOnlineSubsystemVornic::GetAsyncTaskThreadName() const
{
	return OnlineAsyncTaskThread != nullptr ? AsyncTaskThreadName : FString();
}
