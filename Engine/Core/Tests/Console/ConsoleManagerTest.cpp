/*
 * Exercises the console manager from registration to typed input to ini files, mostly through
 * wrapper objects whose lifetime decides how long a name can be found. The manager is one per
 * process, so each test uses its own names under vornic.Test and lets them go before it ends. A
 * value passes only if its source ranks at least as high as the one that set it last, and several
 * tests check both the value and the recorded source. The last test also changes the process-wide
 * config and project paths, so its steps depend on their order.
 */
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDevice.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
	// Collects what a console line prints.
	class FCapture : public FOutputDevice
	{
	public:
		// Takes every message whatever its verbosity or category, and ends each with a newline so
		// that neighbours don't run together.
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			Text += Message;
			Text += TEXT("\n");
		}
		FString Text;
	};

	// Built before main runs, so the first test finds it with no set-up of its own.
	TAutoConsoleVariable<int32> CVarTestStatic(TEXT("vornic.Test.Static"), 3, TEXT("A variable registered at load time."));
}

TEST(ConsoleManager, AutoVariableRegistersAndUnregisters)
{
	EXPECT_EQ(CVarTestStatic.GetValueOnGameThread(), 3);
	// Letter case doesn't count in a lookup, and what comes back is the wrapper's own variable,
	// not a copy.
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("VORNIC.test.STATIC")), CVarTestStatic.AsVariable());
	{
		// The inner scope ends the wrapper's life, which has to take the name out of the manager
		// for the lookup after it to give null.
		TAutoConsoleVariable<FString> Scoped(TEXT("vornic.Test.Scoped"), TEXT("abc"), TEXT("help text"), ECVF_Cheat);
		IConsoleVariable* V = IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.test.scoped"));
		ASSERT_NE(V, nullptr);
		EXPECT_EQ(V->GetString(), FString(TEXT("abc")));
		EXPECT_TRUE(V->TestFlags(ECVF_Cheat));
		EXPECT_EQ(FString(V->GetHelp()), FString(TEXT("help text")));
		EXPECT_TRUE(V->IsVariableString());
	}
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.Test.Scoped")), nullptr);
}

TEST(ConsoleManager, LowerSetByIsIgnoredAndCallbacksFireOncePerChange)
{
	TAutoConsoleVariable<float> Var(TEXT("vornic.Test.Priority"), 1.0f, TEXT(""));
	int32 Calls = 0;
	Var->OnChangedDelegate().AddLambda([&Calls](IConsoleVariable*) { ++Calls; });

	struct FStep { const TCHAR* Value; EConsoleVariableFlags SetBy; float Expected; int32 ExpectedCalls; };
	// The steps build on one another: each starts from the value, source and call count the last
	// one left. ExpectedCalls is a running total, so an ignored or equal value repeats the number
	// before it.
	const FStep Steps[] = {
		{TEXT("2"), ECVF_SetBySystemSettingsIni, 2.0f, 1},
		{TEXT("3"), ECVF_SetByScalability, 2.0f, 1},     // lower than the ini: ignored
		{TEXT("2"), ECVF_SetByCode, 2.0f, 1},            // same value: no callback
		{TEXT("4.5"), ECVF_SetByConsole, 4.5f, 2},
		{TEXT("5"), ECVF_SetByCode, 4.5f, 2},            // code ranks below console
		{TEXT("6"), ECVF_SetByConsole, 6.0f, 3},
	};
	for (const FStep& S : Steps)
	{
		Var->Set(S.Value, S.SetBy);
		EXPECT_EQ(Var.GetValueOnAnyThread(), S.Expected) << reinterpret_cast<const char*>(S.Value);
		EXPECT_EQ(Calls, S.ExpectedCalls);
	}
	// The flags hold more than the source, so the mask picks out the source bits before they are
	// compared.
	EXPECT_EQ(uint32(Var->GetFlags()) & ECVF_SetByMask, uint32(ECVF_SetByConsole));
	EXPECT_EQ(Var->GetInt(), 6);
}

TEST(ConsoleManager, RefVariablesAndSingleCallback)
{
	// Declared outside the scope of Ref, which reads and writes this integer for as long as it
	// lives.
	int32 Backing = 10;
	int32 Seen = -1;
	{
		FAutoConsoleVariableRef Ref(TEXT("vornic.Test.Ref"), Backing, TEXT(""),
			FConsoleVariableDelegate::CreateLambda([&Seen](IConsoleVariable* V) { Seen = V->GetInt(); }));
		// The callback runs within Set and already sees the new value, so Backing and Seen are
		// both 11 on return.
		Ref->Set(TEXT("11"));
		EXPECT_EQ(Backing, 11);
		EXPECT_EQ(Seen, 11);
		Backing = 12; // the variable reads the referenced value
		EXPECT_EQ(Ref->GetInt(), 12);
		EXPECT_EQ(Ref->GetString(), FString(TEXT("12")));
	}
	EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.Test.Ref")), nullptr);

	// Registered without a wrapper, so nothing removes it at the end of the scope: the test must
	// unregister it itself or the name stays for later tests.
	IConsoleVariable* Bool = IConsoleManager::Get().RegisterConsoleVariable(TEXT("vornic.Test.Bool"), false, TEXT(""));
	Bool->Set(TEXT("True"));
	EXPECT_TRUE(Bool->GetBool());
	EXPECT_EQ(Bool->GetString(), FString(TEXT("true")));
	IConsoleManager::Get().UnregisterConsoleObject(Bool, false);
}

TEST(ConsoleManager, ProcessUserConsoleInputSetsPrintsAndRunsCommands)
{
	TAutoConsoleVariable<int32> Var(TEXT("vornic.Test.Input"), 0, TEXT("Input help"));
	TAutoConsoleVariable<int32> ReadOnly(TEXT("vornic.Test.ReadOnly"), 5, TEXT(""), ECVF_ReadOnly);
	TArray<FString> Received;
	UWorld* WorldSeen = nullptr;
	FAutoConsoleCommand WithArgs(TEXT("vornic.Test.Cmd"), TEXT("Command help"),
		FConsoleCommandWithArgsDelegate::CreateLambda([&Received](const TArray<FString>& Args) { Received = Args; }));
	FAutoConsoleCommandWithWorldAndArgs WithWorld(TEXT("vornic.Test.WorldCmd"), TEXT(""),
		FConsoleCommandWithWorldAndArgsDelegate::CreateLambda([&](const TArray<FString>& Args, UWorld* World) { Received = Args; WorldSeen = World; }));

	FCapture Out;
	IConsoleManager& CM = IConsoleManager::Get();
	EXPECT_TRUE(CM.ProcessUserConsoleInput(TEXT("vornic.test.input 7"), Out, nullptr));
	EXPECT_EQ(Var.GetValueOnGameThread(), 7);
	EXPECT_EQ(uint32(Var->GetFlags()) & ECVF_SetByMask, uint32(ECVF_SetByConsole));

	// FCapture only appends, so the text is emptied before a check, or a match could come from an
	// earlier line's output.
	Out.Text = FString();
	EXPECT_TRUE(CM.ProcessUserConsoleInput(TEXT("vornic.Test.Input"), Out, nullptr));
	EXPECT_TRUE(Out.Text.Contains(TEXT("vornic.Test.Input = \"7\"")));
	EXPECT_TRUE(Out.Text.Contains(TEXT("Input help")));

	Out.Text = FString();
	// A question mark prints the help instead of running the command. This has to come before the
	// first real run, as the empty Received is the proof that the delegate wasn't called.
	EXPECT_TRUE(CM.ProcessUserConsoleInput(TEXT("vornic.Test.Cmd ?"), Out, nullptr));
	EXPECT_TRUE(Out.Text.Contains(TEXT("Command help")));
	EXPECT_TRUE(Received.IsEmpty());

	// Quotes keep "two words" as one argument and the double space adds no empty one, which makes
	// three.
	EXPECT_TRUE(CM.ProcessUserConsoleInput(TEXT("vornic.Test.Cmd one \"two words\"  three"), Out, nullptr));
	ASSERT_EQ(Received.Num(), 3);
	EXPECT_EQ(Received[1], FString(TEXT("two words")));

	// Only the address is passed on and compared; the delegate stores the pointer and never reads
	// through it, so it needs no real world behind it.
	UWorld* const FakeWorld = reinterpret_cast<UWorld*>(0x1234);
	// The bar splits the line into two commands: the first gets only "a", hence one argument, and
	// the second sets the variable to 9.
	EXPECT_TRUE(CM.ProcessUserConsoleInput(TEXT("vornic.Test.WorldCmd a | vornic.Test.Input 9"), Out, FakeWorld));
	EXPECT_EQ(WorldSeen, FakeWorld);
	ASSERT_EQ(Received.Num(), 1);
	EXPECT_EQ(Var.GetValueOnGameThread(), 9);

	Out.Text = FString();
	// True means the name was recognised, not that the value changed: it stays 5 and the refusal
	// is printed.
	EXPECT_TRUE(CM.ProcessUserConsoleInput(TEXT("vornic.Test.ReadOnly 1"), Out, nullptr));
	EXPECT_EQ(ReadOnly.GetValueOnGameThread(), 5);
	EXPECT_TRUE(Out.Text.Contains(TEXT("read only")));

	EXPECT_FALSE(CM.ProcessUserConsoleInput(TEXT("no.such.thing 1"), Out, nullptr));
	EXPECT_FALSE(CM.ProcessUserConsoleInput(TEXT("   "), Out, nullptr));

	TArray<FString> Names;
	// The prefix is matched without regard to case. Of the names registered here only
	// vornic.Test.Cmd begins so; WorldCmd differs at its first letter.
	CM.ForEachConsoleObjectThatStartsWith(FConsoleObjectVisitor::CreateLambda([&Names](const TCHAR* Name, IConsoleObject*) { Names.Add(Name); }), TEXT("VORNIC.test.c"));
	ASSERT_EQ(Names.Num(), 1);
	EXPECT_EQ(Names[0], FString(TEXT("vornic.Test.Cmd")));
}

TEST(ConsoleManager, IniValuesApplyNowAndToLaterRegistrations)
{
	// An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
	// X's.
	char Template[] = "/tmp/vornic-console-XXXXXX";
	ASSERT_NE(::mkdtemp(Template), nullptr);
	const FString Root = FString(Template) + TEXT("/");
	const FString Ini = Root + TEXT("Engine.ini");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("[SystemSettings]\nvornic.Test.IniNow=4\nvornic.Test.IniLater=8\n"), *Ini));
	if (!GConfig)
	{
		GConfig = new FConfigCacheIni();
	}
	// Registered before the ini is applied, while Later comes after it, so that both orders are
	// covered.
	TAutoConsoleVariable<int32> Now(TEXT("vornic.Test.IniNow"), 1, TEXT(""));
	ApplyCVarSettingsFromIni(TEXT("SystemSettings"), *Ini, ECVF_SetBySystemSettingsIni);
	EXPECT_EQ(Now.GetValueOnGameThread(), 4);
	// Scalability ranks below the system settings ini, so the 4 stays.
	Now->Set(TEXT("2"), ECVF_SetByScalability);
	EXPECT_EQ(Now.GetValueOnGameThread(), 4);

	// The ini's 8 was kept for a name nobody had registered yet; it replaces the default 1 on
	// registration and brings its source with it.
	TAutoConsoleVariable<int32> Later(TEXT("vornic.Test.IniLater"), 1, TEXT(""));
	EXPECT_EQ(Later.GetValueOnGameThread(), 8);
	EXPECT_EQ(uint32(Later->GetFlags()) & ECVF_SetByMask, uint32(ECVF_SetBySystemSettingsIni));
	GConfig->UnloadFile(Ini);

	// The start-up pass: [ConsoleVariables] outranks [SystemSettings] of the engine ini.
	FPaths::SetProjectDir(Root + TEXT("Project"));
	// Both paths must point into the temporary folder before the ini is saved, since
	// ProjectConfigDir decides where it goes, and the ini must be there before the config system
	// starts.
	FPaths::SetProjectSavedDir(Root + TEXT("Saved"));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("[SystemSettings]\nvornic.Test.Startup=1\n[ConsoleVariables]\nvornic.Test.Startup=2\n"),
		*(FPaths::ProjectConfigDir() + TEXT("DefaultEngine.ini"))));
	FConfigCacheIni::InitializeConfigSystem();
	TAutoConsoleVariable<int32> Startup(TEXT("vornic.Test.Startup"), 0, TEXT(""));
	ApplyStartupConsoleVariables();
	// Both sections name the variable, with 1 and 2; the recorded source shows that the 2 won by
	// rank.
	EXPECT_EQ(Startup.GetValueOnGameThread(), 2);
	EXPECT_EQ(uint32(Startup->GetFlags()) & ECVF_SetByMask, uint32(ECVF_SetByConsoleVariablesIni));
	GConfig->Flush(true);
	// Cleared so that later tests in this process don't build paths into the folder deleted next.
	FPaths::SetProjectDir(FString());
	FPaths::SetProjectSavedDir(FString());
	IFileManager::Get().DeleteDirectory(*Root, false, true);
}
