// The scene font and AI model calls of the utility object: a font file of the package's resources
// becomes the scene texts' font, an agent takes its chat model and address, and an AI key is checked
// against its service before it is stored and the waiting run resumes with the verdict.
#include "../Play/PlayTestWorld.h"

#include "AI/VornicAiAgent.h"
#include "AI/VornicApiKeyManager.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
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

	Utils->SetAIModelApiKeyAsync(Accepting, TEXT("  good-key "), 1);
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return Find(1) != nullptr; }));
	EXPECT_TRUE(Find(1)->bSuccess);
	EXPECT_EQ(Keys->GetApiKeyForURL(Accepting), TEXT("good-key"));
	EXPECT_EQ(Server.LastRequest("/status/200").Header("Authorization"), "Bearer good-key");

	// A refused key leaves the earlier one; an empty key fails on the next tick without asking.
	Keys->SetApiKeyForURL(Refusing, TEXT("old-key"));
	Utils->SetAIModelApiKeyAsync(Refusing, TEXT("bad-key"), 2);
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return Find(2) != nullptr; }));
	EXPECT_FALSE(Find(2)->bSuccess);
	EXPECT_EQ(Keys->GetApiKeyForURL(Refusing), TEXT("old-key"));
	const size_t Asked = Server.Requests().size();
	Utils->SetAIModelApiKeyAsync(Accepting, TEXT(""), 3);
	EXPECT_EQ(Find(3), nullptr);
	World.Tick();
	ASSERT_NE(Find(3), nullptr);
	EXPECT_FALSE(Find(3)->bSuccess);
	EXPECT_EQ(Server.Requests().size(), Asked);

	// A chat completions address is checked through the service's model list.
	Utils->SetAIModelApiKeyAsync(UTF8_TO_TCHAR(Server.Url("/v1/chat/completions").c_str()), TEXT("k"), 4);
	ASSERT_TRUE(PumpUntil([&] { World.Tick(); return Find(4) != nullptr; }));
	EXPECT_FALSE(Find(4)->bSuccess);
	EXPECT_EQ(Server.LastRequest("/v1/").Target, "/v1/models");
}
