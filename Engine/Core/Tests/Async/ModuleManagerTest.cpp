// Module registration, start-up in dependency order and shutdown in reverse.
#include "Misc/App.h"
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// The log is shared by all modules and tests in this file, so each test clears it before
	// checking what was appended. As a function-local static it is built on first use, whichever
	// module or test asks first.
	std::vector<std::string>& Events()
	{
		static std::vector<std::string> Log;
		return Log;
	}

	template <int N>
	class TLoggingModule : public IModuleInterface
	{
	public:
		// Declared without a general definition: each number used needs its own specialization
		// below, and one without it fails to link.
		static const char* Name();
		// GCC 12 warns falsely (-Warray-bounds, -Wstringop-overflow) about the strings joined here once their
		// copies are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
		void StartupModule() override { Events().push_back(std::string("start ") + Name()); }
		void PreUnloadCallback() override { Events().push_back(std::string("preunload ") + Name()); }
		void ShutdownModule() override { Events().push_back(std::string("stop ") + Name()); }
#pragma GCC diagnostic pop
	};

	using FBaseModule = TLoggingModule<0>;
	using FMiddleModule = TLoggingModule<1>;
	using FTopModule = TLoggingModule<2>;
	using FCycleAModule = TLoggingModule<3>;
	using FCycleBModule = TLoggingModule<4>;
	using FLateModule = TLoggingModule<5>;
	template <> const char* FBaseModule::Name() { return "Base"; }
	template <> const char* FMiddleModule::Name() { return "Middle"; }
	template <> const char* FTopModule::Name() { return "Top"; }
	template <> const char* FCycleAModule::Name() { return "CycleA"; }
	template <> const char* FCycleBModule::Name() { return "CycleB"; }
	template <> const char* FLateModule::Name() { return "Late"; }

	// Loads another module from its own start-up.
	class FLoaderModule : public FDefaultGameModuleImpl
	{
	public:
		void StartupModule() override
		{
			// Logged before the nested load, so "start Loader" precedes "start Late" even though
			// Late completes its start-up first.
			Events().push_back("start Loader");
			FModuleManager::Get().LoadModule(TEXT("AsyncTestLate"));
		}
		// This class logs no PreUnloadCallback, which is why the shutdown list expected below has
		// "stop Loader" but no "preunload Loader".
		void ShutdownModule() override { Events().push_back("stop Loader"); }
	};
}

// These names are what LoadModule looks up; Name() above gives only the label written to the log.
// CycleA names a dependency that is not registered here, the cycle test adds it at run time.
IMPLEMENT_MODULE(FBaseModule, AsyncTestBase)
IMPLEMENT_MODULE_WITH_DEPENDENCIES(FMiddleModule, AsyncTestMiddle, TEXT("AsyncTestBase"))
IMPLEMENT_MODULE_WITH_DEPENDENCIES(FTopModule, AsyncTestTop, TEXT("AsyncTestMiddle"), TEXT("AsyncTestBase"))
IMPLEMENT_MODULE_WITH_DEPENDENCIES(FCycleAModule, AsyncTestCycleA, TEXT("AsyncTestCycleB"))
IMPLEMENT_MODULE(FLateModule, AsyncTestLate)
IMPLEMENT_GAME_MODULE(FLoaderModule, AsyncTestLoader)
IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, AsyncTestGame, "AsyncTestProject")

TEST(ModuleManagerTest, DependenciesStartFirstAndShutdownRunsInReverse)
{
	FModuleManager& Manager = FModuleManager::Get();
	Events().clear();
	EXPECT_FALSE(Manager.IsModuleLoaded(TEXT("AsyncTestTop")));
	EXPECT_EQ(FModuleManager::GetModulePtr<FTopModule>(TEXT("AsyncTestTop")), nullptr); // does not load

	// Top lists Middle and Base, and Middle lists Base too, so Base is reached twice but must
	// start once.
	FTopModule& Top = FModuleManager::LoadModuleChecked<FTopModule>(TEXT("AsyncTestTop"));
	EXPECT_EQ(&Top, Manager.GetModule(TEXT("AsyncTestTop")));
	EXPECT_EQ(&Top, &FModuleManager::GetModuleChecked<FTopModule>(TEXT("asynctesttop"))); // names ignore case
	EXPECT_EQ(Events(), (std::vector<std::string>{"start Base", "start Middle", "start Top"}));
	// Loading again returns the same module without starting it again.
	EXPECT_EQ(Manager.LoadModule(TEXT("AsyncTestMiddle")), FModuleManager::GetModulePtr<IModuleInterface>(TEXT("AsyncTestMiddle")));
	EXPECT_EQ(Events().size(), 3u);

	// A module loaded from inside another's start-up finishes its start-up first, so it shuts down
	// after that module.
	IModuleInterface* Loader = Manager.LoadModule(TEXT("AsyncTestLoader"));
	ASSERT_NE(Loader, nullptr);
	EXPECT_TRUE(Loader->IsGameModule());
	EXPECT_TRUE(Manager.IsModuleLoaded(TEXT("AsyncTestLate")));

	Events().clear();
	Manager.UnloadModulesAtShutdown();
	// Start-ups completed in the order Base, Middle, Top, Late, Loader, and both halves of the
	// list run backwards through it. Every preunload callback comes before the first stop, so a
	// module can still count on the others being up during its callback.
	EXPECT_EQ(Events(), (std::vector<std::string>{"preunload Late", "preunload Top", "preunload Middle", "preunload Base",
							"stop Loader", "stop Late", "stop Top", "stop Middle", "stop Base"}));
	EXPECT_FALSE(Manager.IsModuleLoaded(TEXT("AsyncTestBase")));
	EXPECT_EQ(Manager.GetModule(TEXT("AsyncTestTop")), nullptr);
}

TEST(ModuleManagerTest, UnknownModulesAndCyclesFailWithoutStartingAnything)
{
	FModuleManager& Manager = FModuleManager::Get();
	Events().clear();
	// Starts as Success so that a failed load which left the reason untouched would be caught.
	EModuleLoadResult Result = EModuleLoadResult::Success;
	EXPECT_EQ(Manager.LoadModuleWithFailureReason(TEXT("NoSuchModule"), Result), nullptr);
	EXPECT_EQ(Result, EModuleLoadResult::FileNotFound);

	// Closes the loop: CycleA needs CycleB, which now needs CycleA.
	Manager.RegisterModuleDependencies(TEXT("AsyncTestCycleB"), {FName(TEXT("AsyncTestCycleA"))});
	Manager.RegisterStaticallyLinkedModule(TEXT("AsyncTestCycleB"),
		FInitializeStaticallyLinkedModule::CreateLambda([]() -> IModuleInterface* { return new FCycleBModule(); }));
	EXPECT_EQ(Manager.LoadModuleWithFailureReason(TEXT("AsyncTestCycleA"), Result), nullptr);
	EXPECT_EQ(Result, EModuleLoadResult::FailedToInitialize);
	// StartupModule is what writes to the log, so an empty log shows that neither half of the
	// cycle was started.
	EXPECT_TRUE(Events().empty());

	// AddModule makes the name known but supplies nothing that could create the module, so it
	// exists and still cannot be loaded.
	Manager.AddModule(TEXT("AsyncTestAddedOnly"));
	EXPECT_TRUE(Manager.ModuleExists(TEXT("AsyncTestAddedOnly")));
	EXPECT_EQ(Manager.LoadModule(TEXT("AsyncTestAddedOnly")), nullptr);
}

TEST(ModuleManagerTest, SingleUnloadAndPrimaryGameName)
{
	FModuleManager& Manager = FModuleManager::Get();
	Events().clear();
	ASSERT_NE(Manager.LoadModule(TEXT("AsyncTestBase")), nullptr);
	EXPECT_TRUE(Manager.UnloadModule(TEXT("AsyncTestBase")));
	// The module is no longer loaded, so the second call reports false and adds no second "stop
	// Base".
	EXPECT_FALSE(Manager.UnloadModule(TEXT("AsyncTestBase")));
	// Unlike the shutdown of all modules, unloading a single one leaves no preunload entry.
	EXPECT_EQ(Events(), (std::vector<std::string>{"start Base", "stop Base"}));
	EXPECT_EQ(Manager.GetPrimaryGameName(), FString(TEXT("AsyncTestProject")));
	EXPECT_EQ(FApp::GetProjectName(), FString(TEXT("AsyncTestProject")));
	EXPECT_NE(Manager.LoadModule(TEXT("AsyncTestGame")), nullptr);
	// Leaves no module running for whichever test comes next in the process.
	Manager.UnloadModulesAtShutdown();
}
