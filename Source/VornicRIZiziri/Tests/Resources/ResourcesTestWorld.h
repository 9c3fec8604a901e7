// A standalone viewer world with a scene document open in a scratch folder of its own, so that the
// resources folder is <folder>/scene; waits run the game thread's queue and the world's frames.
#pragma once

#include "../Play/PlayTestWorld.h"
#include "../LuaHelpers/FinishedRuns.h"

#include "Async/TaskGraphInterfaces.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Tests/ScratchFolder.h"
#include "Tools/VornicResourcesUtils.h"
#include "VirtualMicrophones.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace VornicResourcesTests
{
	using namespace VornicPlayTests;
	namespace fs = std::filesystem;

	inline FString ToF(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }
	inline std::string ToStd(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }

	// A virtual 48 kHz stereo microphone, "Desk microphone", playing a tone.
	inline bool AddDeskMicrophone(float Frequency)
	{
		return VornicTest::FVirtualMicrophones::AddTone(TEXT("Desk microphone"), TEXT("desk"), Frequency, 48000, 2);
	}

	class FResourcesTest : public testing::Test
	{
	protected:
		// The main document path is swapped before the world is built, so the world and all it
		// creates already see the scratch document. Book must exist before Runs can listen, and a
		// test starts its runs after that, so their ends are recorded.
		void SetUp() override
		{
			ASSERT_TRUE(Folder.IsValid());
			fs::create_directories(Resources());
			SavedDocument = FVornicVRPackageManager::Get().MainDocumentPath;
			FVornicVRPackageManager::Get().MainDocumentPath = ToF(Folder.Path("scene.vrsim"));
			World = std::make_unique<FPlayWorld>(Options());
			Utils = World->GameState->GetResourcesUtils();
			ASSERT_NE(Utils, nullptr);
			Book = UVornicLuaExecutionManager::Get(World->GameState->EventManagerActor);
			ASSERT_NE(Book, nullptr);
			Runs.Listen(Book);
		}
		void TearDown() override
		{
			// The world goes first, while the path still names the scratch document; only then
			// does the shared package manager get its former path back.
			World.reset();
			FVornicVRPackageManager::Get().MainDocumentPath = SavedDocument;
		}
		// Called from SetUp rather than from a constructor, so an override in a derived fixture
		// takes effect.
		virtual FPlayOptions Options() const { return FPlayOptions(); }

		fs::path Resources() const { return fs::path(Folder.Path("scene")); }
		std::string Resource(const std::string& Name) const { return (Resources() / Name).string(); }

		// Runs frames (and the game thread's queue) until Done holds; false when 20 s passed.
		bool WaitFor(const std::function<bool()>& Done, double Seconds = 20.0)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
			// Done is tested before the clock and before the first frame: a condition that already
			// holds runs no frame. The limit is looked at only between frames, so one long frame
			// can overrun it.
			while (!Done())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				FGameThreadQueue::WaitForWork(0.005);
				World->Tick();
			}
			return true;
		}

		void Frames(int32 Count)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				World->Tick();
			}
		}

		// Null while no finished run with this ID is recorded, so check it before handing the
		// record to Text or Flag, which take a reference.
		const FVornicFinishedExecution* Finished(int64 ContextID) const { return Runs.Find(ContextID); }
		static FString Text(const FVornicFinishedExecution& Record, int32 Index)
		{
			// Index, null and type are checked in this order before the cast. The marker text
			// makes a missing or wrongly typed output differ from an empty string.
			return Record.Outputs.IsValidIndex(Index) && Record.Outputs[Index] && Record.Outputs[Index]->GetType() == EDynamicPortDataType::eString
				? static_cast<const FStringData&>(*Record.Outputs[Index]).Value
				: FString(TEXT("<not a string>"));
		}
		// False stands for a false output as well as for a missing, null or non-boolean one; check
		// Outputs too where that difference matters.
		static bool Flag(const FVornicFinishedExecution& Record, int32 Index)
		{
			return Record.Outputs.IsValidIndex(Index) && Record.Outputs[Index] && Record.Outputs[Index]->GetType() == EDynamicPortDataType::eBoolean
				&& static_cast<const FBooleanData&>(*Record.Outputs[Index]).Value;
		}

		// Declared first, so it is destroyed last, after the members that may still refer to files
		// in it.
		VornicTests::FScratchFolder Folder{"vornic-res"};
		FString SavedDocument;
		std::unique_ptr<FPlayWorld> World;
		// Utils and Book are borrowed from the world and must not be used after TearDown resets
		// it.
		AVornicResourcesUtils* Utils = nullptr;
		UVornicLuaExecutionManager* Book = nullptr;
		VornicLuaTests::FFinishedRuns Runs;
	};

	// The same world in another net mode.
	template <ENetMode Mode>
	class TResourcesTestIn : public FResourcesTest
	{
	protected:
		FPlayOptions Options() const override
		{
			FPlayOptions Out;
			Out.NetMode = Mode;
			return Out;
		}
	};
}
