// Services by name: the default service named by the engine ini among two registered factories,
// the enable switch, one service per instance, work queued for the next tick, and shutdown.
#include "Containers/Ticker.h"
#include "Misc/ConfigCacheIni.h"
#include "OnlineSubsystemImpl.h"
#include "OnlineSubsystemModule.h"

#include <gtest/gtest.h>

namespace
{
	class FTestSubsystem : public FOnlineSubsystemImpl
	{
	public:
		FTestSubsystem(FName Name, FName Instance) : FOnlineSubsystemImpl(Name, Instance) {}
		IOnlineSessionPtr GetSessionInterface() const override { return nullptr; }
		IOnlineFriendsPtr GetFriendsInterface() const override { return nullptr; }
		IOnlinePartyPtr GetPartyInterface() const override { return nullptr; }
		IOnlineVoicePtr GetVoiceInterface() const override { return nullptr; }
		IOnlineIdentityPtr GetIdentityInterface() const override { return nullptr; }
		bool Init() override { return true; }
		bool Shutdown() override
		{
			// Counted before the base class runs, so the test can check that the module shut the
			// service down exactly once.
			++ShutdownCalls;
			return FOnlineSubsystemImpl::Shutdown();
		}
		FString GetAppId() const override { return FString(); }
		FText GetOnlineServiceName() const override { return FText::FromString(GetSubsystemName().ToString()); }
		int32 ShutdownCalls = 0;
	};

	// Stands in for a platform's factory. Made counts the requests, also those refused for a
	// disabled service, and Last keeps the newest service alive after the module has let go of it.
	class FTestFactory : public IOnlineFactory
	{
	public:
		explicit FTestFactory(FName InName) : Name(InName) {}
		IOnlineSubsystemPtr CreateSubsystem(FName InstanceName) override
		{
			++Made;
			TSharedRef<FTestSubsystem, ESPMode::ThreadSafe> Subsystem = MakeShared<FTestSubsystem, ESPMode::ThreadSafe>(Name, InstanceName);
			// Whether a service is enabled is asked of the made object, so a disabled one exists
			// for a moment. It is shut down before it is dropped, and the null result tells the
			// module that there is no service.
			if (!Subsystem->IsEnabled())
			{
				Subsystem->Shutdown();
				return nullptr;
			}
			Last = Subsystem;
			return Subsystem;
		}
		FName Name;
		int32 Made = 0;
		TSharedPtr<FTestSubsystem, ESPMode::ThreadSafe> Last;
	};

	void SetEngineSetting(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value)
	{
		// A test may run before anything has loaded the config, so it is set up on first use.
		if (GConfig == nullptr)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		GConfig->SetString(Section, Key, Value, GEngineIni);
	}
}

// The factories are locals registered by address, so they must be unregistered before the test
// returns. The module and the ini values are shared with other tests in the process, which is why
// the end of the test clears the default again.
TEST(OnlineSubsystemModule, TheIniPicksTheDefaultAmongTwoFactoriesAndOnlyEnabledServicesStart)
{
	FOnlineSubsystemModule& Module = FOnlineSubsystemModule::Get();
	FTestFactory Alpha(TEXT("TestAlpha"));
	FTestFactory Beta(TEXT("TestBeta"));
	Module.RegisterPlatformService(TEXT("TestAlpha"), &Alpha);
	Module.RegisterPlatformService(TEXT("TestBeta"), &Beta);
	SetEngineSetting(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT("TestBeta"));
	SetEngineSetting(TEXT("OnlineSubsystemTestBeta"), TEXT("bEnabled"), TEXT("true"));
	// The default is read again here, after the ini names TestBeta.
	Module.ReloadDefaultSubsystem();

	// Nothing is made before it is asked for.
	EXPECT_EQ(Beta.Made, 0);
	IOnlineSubsystem* Default = IOnlineSubsystem::Get();
	ASSERT_NE(Default, nullptr);
	EXPECT_EQ(Default->GetSubsystemName(), FName(TEXT("TestBeta")));
	EXPECT_EQ(Default->GetInstanceName(), FOnlineSubsystemModule::DefaultInstanceName());
	EXPECT_EQ(IOnlineSubsystem::Get(TEXT("TestBeta")), Default);
	// Two lookups, one for the default and one by name, must share one service, so the factory has
	// been asked once.
	EXPECT_EQ(Beta.Made, 1);
	// Another instance of the same service is a service of its own.
	IOnlineSubsystem* Second = IOnlineSubsystem::Get(TEXT("TestBeta:Second"));
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second, Default);
	// The part after the colon in "TestBeta:Second" is the instance name; without it the default
	// instance is meant.
	EXPECT_EQ(Second->GetInstanceName(), FName(TEXT("Second")));

	// TestAlpha has no bEnabled: no service, asked for as often as wanted.
	EXPECT_EQ(IOnlineSubsystem::Get(TEXT("TestAlpha")), nullptr);
	EXPECT_EQ(IOnlineSubsystem::Get(TEXT("TestAlpha")), nullptr);
	EXPECT_FALSE(IOnlineSubsystem::IsEnabled(TEXT("TestAlpha")));
	// An explicit false must act like the missing key tested above.
	SetEngineSetting(TEXT("OnlineSubsystemTestAlpha"), TEXT("bEnabled"), TEXT("false"));
	EXPECT_EQ(IOnlineSubsystem::Get(TEXT("TestAlpha")), nullptr);
	EXPECT_EQ(IOnlineSubsystem::Get(TEXT("NoSuchService")), nullptr);

	// Shutting down the services calls Shutdown once each and forgets them.
	TSharedPtr<FTestSubsystem, ESPMode::ThreadSafe> BetaSecond = Beta.Last;
	// Beta.Last was replaced when the second instance was made, so the pointer taken above is that
	// instance. It holds a reference, which keeps the counter readable after the module forgets
	// the service.
	Module.ShutdownOnlineSubsystem();
	EXPECT_EQ(BetaSecond->ShutdownCalls, 1);
	EXPECT_FALSE(IOnlineSubsystem::DoesInstanceExist(TEXT("TestBeta")));
	Module.UnregisterPlatformService(TEXT("TestAlpha"));
	Module.UnregisterPlatformService(TEXT("TestBeta"));
	// With the factory gone the name can no longer be turned into a service, although bEnabled is
	// still true in the ini.
	EXPECT_EQ(IOnlineSubsystem::Get(TEXT("TestBeta")), nullptr);
	SetEngineSetting(TEXT("OnlineSubsystem"), TEXT("DefaultPlatformService"), TEXT(""));
	Module.ReloadDefaultSubsystem();
}

// The ticker is driven by hand, so each Tick stands for one frame. The lambdas capture by
// reference, and Ran and Subsystem outlive every tick of the test.
TEST(OnlineSubsystemImpl, WorkQueuedForTheNextTickNeverRunsInsideTheCall)
{
	SetEngineSetting(TEXT("OnlineSubsystemTestGamma"), TEXT("bEnabled"), TEXT("true"));
	TSharedRef<FTestSubsystem, ESPMode::ThreadSafe> Subsystem = MakeShared<FTestSubsystem, ESPMode::ThreadSafe>(FName(TEXT("TestGamma")), FName(TEXT("X")));
	TArray<int32> Ran;
	Subsystem->ExecuteNextTick([&] {
		Ran.Add(1);
		// Queued while running: waits for the tick after.
		Subsystem->ExecuteNextTick([&] { Ran.Add(2); });
	});
	EXPECT_EQ(Ran.Num(), 0);
	FTSTicker::GetCoreTicker().Tick(0.016f);
	// Only the outer work ran in this tick: Ran is {1}, and the 2 waits although it was queued
	// before the tick ended.
	EXPECT_EQ(Ran, TArray<int32>({1}));
	FTSTicker::GetCoreTicker().Tick(0.016f);
	EXPECT_EQ(Ran, TArray<int32>({1, 2}));

	// After shutdown, queued work is dropped.
	Subsystem->ExecuteNextTick([&] { Ran.Add(3); });
	Subsystem->Shutdown();
	FTSTicker::GetCoreTicker().Tick(0.016f);
	// Ran still holds 1 and 2, so the 3 queued before Shutdown was not added.
	EXPECT_EQ(Ran.Num(), 2);
}
