// The scene font and AI model calls of the utility object: a font file of the package's resources
// becomes the scene texts' font, an agent takes its chat model and address, and an AI key is checked
// against its service before it is stored and the waiting run resumes with the verdict.
#include "../Play/PlayTestWorld.h"

#include "AI/VornicAiAgent.h"
#include "AI/VornicApiKeyManager.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Engine/Font.h"
#include "Components/TextBlock.h"
#include "Engine/FontFace.h"
#include "Managers/VornicFontManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScratchFolder.h"

#include <filesystem>
#include <fstream>

using namespace VornicPlayTests;
using VornicTests::PumpUntil;

namespace
{
	class LuaFontsAndModels : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Events = World.GameState->EventManagerActor;
			ASSERT_NE(Events, nullptr);
			Utils = Events->LuaManager;
			ASSERT_NE(Utils, nullptr);
			UVornicLuaExecutionManager::Get(Events)->OnExecutionFinished.AddLambda([this](const FVornicFinishedExecution& F) { Finished.Add(F); });
		}

		void TearDown() override { FVornicVRPackageManager::Get().MainDocumentPath.Empty(); }

		// A run kept waiting for the key check, as a script response parks it: its number.
		int64 Waiting()
		{
			const FVornicExecutionContextPtr Context = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
			Context->OwningNode = NewObject<UVornicDynamicResponseScript>(Events);
			UVornicLuaExecutionManager::Get(Events)->AddExecutionContext(Context);
			return Context->ExecutionContextID;
		}

		const FVornicFinishedExecution* Find(int64 Context) const
		{
			return Finished.FindByPredicate([Context](const FVornicFinishedExecution& F) { return F.ContextID == Context; });
		}

		FPlayWorld World;
		AVornicEventManager* Events = nullptr;
		UVornicLuaManager* Utils = nullptr;
		TArray<FVornicFinishedExecution> Finished;
	};
}

TEST_F(LuaFontsAndModels, TheSceneFontComesFromAFontFileOfThePackage)
{
	const VornicTests::FScratchFolder Folder("vornic-fonts");
	ASSERT_TRUE(Folder.IsValid());
	std::filesystem::create_directories(Folder.Path("scene"));
	{
		// A real font (fonts-dejavu-core), the same file cut short, and a text file.
		std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", Folder.Path("scene/Serif.ttf"));
		std::ifstream Whole(Folder.Path("scene/Serif.ttf"), std::ios::binary);
		std::string Head(2048, '\0');
		Whole.read(Head.data(), Head.size());
		std::ofstream(Folder.Path("scene/Broken.ttf"), std::ios::binary) << Head;
		std::ofstream(Folder.Path("scene/notes.txt")) << "not a font at all";
		// A font in a subfolder: its name is a path, not a plain name.
		std::filesystem::create_directories(Folder.Path("scene/sub"));
		std::filesystem::copy_file(Folder.Path("scene/Serif.ttf"), Folder.Path("scene/sub/Serif.ttf"));
	}
	FVornicVRPackageManager::Get().MainDocumentPath = UTF8_TO_TCHAR(Folder.Path("scene.vrsim").c_str());
	AVornicFontManager* Fonts = World.GameState->GetFontManager();
	ASSERT_NE(Fonts, nullptr);
	AVornicVariableWriterNode* Writer = World.GetWorld()->SpawnActor<AVornicVariableWriterNode>();
	World.GameState->GetVornicData()->AddVariableWriter(0, Writer);

	for (const TCHAR* Refused : {TEXT("notes.txt"), TEXT("Missing.ttf"), TEXT("Broken.ttf"), TEXT("../scene/Serif.ttf"), TEXT("sub/Serif.ttf"), TEXT("")})
	{
		Utils->SetSceneFont(Refused);
		EXPECT_TRUE(Writer->GetFontName().IsEmpty()) << TCHAR_TO_UTF8(Refused);
		EXPECT_EQ(Fonts->GetOrLoadFont(Refused), nullptr) << TCHAR_TO_UTF8(Refused);
	}
	EXPECT_TRUE(Fonts->bSceneTextFontSet);
	Utils->SetSceneFont(TEXT("Serif.ttf"));
	// The scene font is the panel text's, not a font the writer itself was given.
	EXPECT_TRUE(Writer->GetFontName().IsEmpty());
	// Made once, found again by its name in any case: a copy of the template with the file's face.
	UFont* Loaded = Fonts->GetOrLoadFont(TEXT("SERIF.TTF"));
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Writer->GetInnerTextFont(), Loaded);
	const UVornicVariableWriterWidget* Panel = Writer->VariableWriterGUIActor ? Writer->VariableWriterGUIActor->GetVariableWriterWidget() : nullptr;
	ASSERT_TRUE(Panel && Panel->Text);
	EXPECT_EQ(Panel->Text->GetFont().FontObject.Get(), Loaded);
	EXPECT_EQ(Panel->Text->GetFont().Size, 40.f);
	// A writer made after the choice shows its text in the scene font from the start.
	AVornicVariableWriterNode* Later = World.GetWorld()->SpawnActor<AVornicVariableWriterNode>();
	const UVornicVariableWriterWidget* LaterPanel = Later->VariableWriterGUIActor ? Later->VariableWriterGUIActor->GetVariableWriterWidget() : nullptr;
	ASSERT_TRUE(LaterPanel && LaterPanel->Text);
	EXPECT_EQ(LaterPanel->Text->GetFont().FontObject.Get(), Loaded);
	EXPECT_NE(Loaded, Fonts->DynamicFont);
	EXPECT_EQ(Loaded->LegacyFontSize, 40);
	ASSERT_EQ(Loaded->CompositeFont.DefaultTypeface.Fonts.Num(), 1);
	const FTypefaceEntry& Entry = Loaded->CompositeFont.DefaultTypeface.Fonts[0];
	EXPECT_EQ(Entry.Name, FName(TEXT("Serif")));
	const UFontFace* Face = Fonts->DynamicFontFace;
	ASSERT_NE(Face, nullptr);
	EXPECT_EQ(Entry.Font.GetFontFaceAsset(), Face);
	EXPECT_EQ(Face->GetFontFaceData().Num(), static_cast<int32>(std::filesystem::file_size(Folder.Path("scene/Serif.ttf"))));
}

TEST_F(LuaFontsAndModels, AnAgentTakesItsChatModelAndAddress)
{
	AVornicAiAgent* Agent = World.GetWorld()->SpawnActor<AVornicAiAgent>();
	World.GameState->AddAiAgent(TEXT("Ada"), Agent);
	Utils->SetAIModel(TEXT("https://ai.example/v1/chat/completions"), TEXT("small-model"), TEXT("ada"));
	EXPECT_EQ(Agent->ChatModel, TEXT("small-model"));
	EXPECT_EQ(Agent->ChatURL, TEXT("https://ai.example/v1/chat/completions"));
	Utils->SetAIModel(TEXT("https://other.example"), TEXT("other"), TEXT("Nobody"));
	EXPECT_EQ(Agent->ChatModel, TEXT("small-model"));
}

TEST_F(LuaFontsAndModels, AKeyIsStoredOnlyWhenItsServiceAcceptsIt)
{
	VornicTest::FHttpTestServer Server;
	AVornicApiKeyManager* Keys = World.GameState->ApiKeyManagerActor;
	ASSERT_NE(Keys, nullptr);
	const FString Accepting = UTF8_TO_TCHAR(Server.Url("/status/200").c_str());
	const FString Refusing = UTF8_TO_TCHAR(Server.Url("/status/401").c_str());

	const int64 First = Waiting();
	Utils->SetAIModelApiKeyAsync(Accepting, TEXT("  good-key "), First);
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return Find(First) != nullptr; }));
	EXPECT_TRUE(Find(First)->bSuccess);
	EXPECT_EQ(Keys->GetApiKeyForURL(Accepting), TEXT("good-key"));
	EXPECT_EQ(Server.LastRequest("/status/200").Header("Authorization"), "Bearer good-key");

	// A refused key leaves the earlier one; an empty key fails on the next tick without asking.
	Keys->SetApiKeyForURL(Refusing, TEXT("old-key"));
	const int64 Second = Waiting();
	Utils->SetAIModelApiKeyAsync(Refusing, TEXT("bad-key"), Second);
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return Find(Second) != nullptr; }));
	EXPECT_FALSE(Find(Second)->bSuccess);
	EXPECT_EQ(Keys->GetApiKeyForURL(Refusing), TEXT("old-key"));
	const size_t Asked = Server.Requests().size();
	const int64 Third = Waiting();
	Utils->SetAIModelApiKeyAsync(Accepting, TEXT(""), Third);
	EXPECT_EQ(Find(Third), nullptr);
	World.Tick();
	ASSERT_NE(Find(Third), nullptr);
	EXPECT_FALSE(Find(Third)->bSuccess);
	EXPECT_EQ(Server.Requests().size(), Asked);

	// A chat completions address is checked through the service's model list.
	const int64 Fourth = Waiting();
	Utils->SetAIModelApiKeyAsync(UTF8_TO_TCHAR(Server.Url("/v1/chat/completions").c_str()), TEXT("k"), Fourth);
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return Find(Fourth) != nullptr; }));
	EXPECT_FALSE(Find(Fourth)->bSuccess);
	EXPECT_EQ(Server.LastRequest("/v1/").Target, "/v1/models");
}
