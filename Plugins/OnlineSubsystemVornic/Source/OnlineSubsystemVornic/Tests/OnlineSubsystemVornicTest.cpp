// The subsystem "Vornic": made only when switched on, its online thread named per instance, its
// interfaces, tasks of one frame run in order with each step on its thread, work for the next tick
// never run inside the call, and a shutdown with a task waiting that reports nothing.
#include "HAL/GameThread.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Interfaces/VoiceInterface.h"
#include "Modules/ModuleManager.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineSubsystemModule.h"
#include "OnlineSubsystemVornic.h"
#include "OnlineSubsystemVornicModule.h"
#include "OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace VornicOnlineTests;

namespace
{
	struct FStepLog
	{
		std::mutex Mutex;
		std::vector<std::string> Lines;
		void Add(const std::string& Line)
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			Lines.push_back(Line);
		}
		std::vector<std::string> Get()
		{
			std::lock_guard<std::mutex> Guard(Mutex);
			return Lines;
		}
	};

	std::string Where() { return IsInGameThread() ? "game" : "online"; }

	class FStepTask : public FOnlineAsyncTaskVornic
	{
	public:
		FStepTask(FOnlineSubsystemVornic* InSubsystem, std::string InName, FStepLog& InLog, bool bInFinish, std::atomic<int>* InDeleted = nullptr)
			: FOnlineAsyncTaskVornic(InSubsystem), Name(std::move(InName)), Log(InLog), bFinish(bInFinish), Deleted(InDeleted)
		{
		}
		~FStepTask() override
		{
			if (Deleted)
			{
				++*Deleted;
			}
		}
		FString ToString() const override { return UTF8_TO_TCHAR(Name.c_str()); }
		void Initialize() override { Log.Add(Name + ".Initialize@" + Where()); }
		void Tick() override
		{
			if (!bRequestSent)
			{
				bRequestSent = true;
				Log.Add(Name + ".Tick@" + Where());
			}
			if (bFinish)
			{
				Complete(true);
			}
		}
		void Finalize() override { Log.Add(Name + ".Finalize@" + Where()); }
		void TriggerDelegates() override { Log.Add(Name + ".TriggerDelegates@" + Where()); }

	private:
		std::string Name;
		FStepLog& Log;
		bool bFinish;
		std::atomic<int>* Deleted;
	};

	FOnlineSubsystemVornicPtr MakeSubsystem(const TCHAR* Instance)
	{
		FOnlineFactoryVornic Factory;
		return StaticCastSharedPtr<FOnlineSubsystemVornic>(Factory.CreateSubsystem(Instance));
	}
}

TEST(OnlineSubsystemVornic, MadeOnlyWhenSwitchedOnWithItsThreadNamedPerInstance)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("false"));
	const int32 Before = FOnlineSubsystemVornic::TaskCounter.load();
	EXPECT_FALSE(MakeSubsystem(TEXT("DefaultInstance")).IsValid());
	// No thread was started for it.
	EXPECT_EQ(FOnlineSubsystemVornic::TaskCounter.load(), Before);

	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	FOnlineSubsystemVornicPtr First = MakeSubsystem(TEXT("DefaultInstance"));
	FOnlineSubsystemVornicPtr Second = MakeSubsystem(TEXT("Second"));
	ASSERT_TRUE(First.IsValid());
	ASSERT_TRUE(Second.IsValid());
	EXPECT_EQ(First->GetAsyncTaskThreadName(), FString::Printf(TEXT("OnlineAsyncTaskThreadVornic DefaultInstance(%d)"), Before + 1));
	EXPECT_EQ(Second->GetAsyncTaskThreadName(), FString::Printf(TEXT("OnlineAsyncTaskThreadVornic Second(%d)"), Before + 2));
	EXPECT_EQ(First->GetOnlineServiceName().ToString(), TEXT("Vornic"));
	EXPECT_TRUE(First->GetIdentityInterface().IsValid());
	EXPECT_TRUE(First->GetSessionInterface().IsValid());
	EXPECT_TRUE(First->GetFriendsInterface().IsValid());
	EXPECT_TRUE(First->GetPartyInterface().IsValid());
	EXPECT_FALSE(First->GetLeaderboardsInterface().IsValid());
	EXPECT_FALSE(First->GetChatInterface().IsValid());
	EXPECT_EQ(First->GetAppId(), TEXT(""));
	// Voice is off in this configuration: its start fails once, and is not tried again.
	EXPECT_FALSE(First->GetVoiceInterface().IsValid());
	EXPECT_FALSE(First->GetVoiceInterface().IsValid());

	First->Shutdown();
	Second->Shutdown();
	EXPECT_FALSE(First->GetIdentityInterface().IsValid());
	EXPECT_EQ(First->GetAsyncTaskThreadName(), TEXT(""));
}

TEST(OnlineSubsystemVornic, TheFrameworkMakesItTheDefaultServiceFromTheIni)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	SetSetting(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT("Vornic"));
	ASSERT_NE(FModuleManager::Get().LoadModule(TEXT("OnlineSubsystemVornic")), nullptr);
	FOnlineSubsystemModule::Get().ReloadDefaultSubsystem();
	IOnlineSubsystem* Default = IOnlineSubsystem::Get();
	ASSERT_NE(Default, nullptr);
	EXPECT_EQ(Default->GetSubsystemName(), FName(TEXT("Vornic")));
	EXPECT_EQ(IOnlineSubsystem::Get(TEXT("Vornic")), Default);
	FOnlineSubsystemModule::Get().ShutdownOnlineSubsystem();
	EXPECT_FALSE(IOnlineSubsystem::DoesInstanceExist(TEXT("Vornic")));
}

TEST(OnlineSubsystemVornic, TasksOfOneFrameRunInOrderEachStepOnItsThread)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	FOnlineSubsystemVornicPtr Subsystem = MakeSubsystem(TEXT("Steps"));
	ASSERT_TRUE(Subsystem.IsValid());
	FStepLog Log;
	bool bNextTick = false;
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "A", Log, true));
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "B", Log, true));
	Subsystem->ExecuteNextTick([&] { bNextTick = true; });
	EXPECT_FALSE(bNextTick);
	ASSERT_TRUE(FramesUntil([&] { return Log.Get().size() == 8; }));
	EXPECT_TRUE(bNextTick);
	const std::vector<std::string> Expected = {"A.Initialize@game", "A.Tick@online", "A.Finalize@game", "A.TriggerDelegates@game", "B.Initialize@game",
		"B.Tick@online", "B.Finalize@game", "B.TriggerDelegates@game"};
	EXPECT_EQ(Log.Get(), Expected);
	Subsystem->Shutdown();
}

TEST(OnlineSubsystemVornic, ShutdownWithATaskWaitingReportsNothing)
{
	SetSetting(TEXT("OnlineSubsystemVornic"), TEXT("bEnabled"), TEXT("true"));
	FOnlineSubsystemVornicPtr Subsystem = MakeSubsystem(TEXT("Waiting"));
	ASSERT_TRUE(Subsystem.IsValid());
	FStepLog Log;
	std::atomic<int> Deleted{0};
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "W", Log, false, &Deleted));
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "Q", Log, true, &Deleted));
	ASSERT_TRUE(FramesUntil([&] { return Log.Get().size() == 2; }));
	Subsystem->Shutdown();
	EXPECT_EQ(Deleted.load(), 2);
	EXPECT_EQ(Log.Get(), std::vector<std::string>({"W.Initialize@game", "W.Tick@online"}));
	// A task queued after shutdown is dropped at once.
	Subsystem->QueueAsyncTask(new FStepTask(Subsystem.Get(), "L", Log, true, &Deleted));
	EXPECT_EQ(Deleted.load(), 3);
}
