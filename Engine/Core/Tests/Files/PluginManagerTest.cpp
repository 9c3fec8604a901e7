// Plug-ins by name: the project's Plugins/ folder first, then added folders; plain names only.
#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include "Tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(PluginManager, APluginsBaseFolderIsTheFirstFolderThatHoldsIt)
{
	VornicTests::FScratchFolder Folder("vornic-plugins");
	ASSERT_TRUE(Folder.IsValid());
	// This folder has the same name as one of the project's own plug-ins, so the search meets the
	// name twice.
	std::filesystem::create_directories(Folder.Path("Extra/VornicLiveKit/Binaries"));
	std::filesystem::create_directories(Folder.Path("Extra/OnlyHere"));
	const FString Extra = FString(UTF8_TO_TCHAR(Folder.Path("Extra").c_str()));
	// The added slash must not show up in the base folders, which are compared below with paths
	// built from Extra without it.
	IPluginManager::Get().AddPluginSearchPath(Extra + TEXT("/"));

	// The project's own plug-in wins over a folder added later.
	TSharedPtr<IPlugin> LiveKit = IPluginManager::Get().FindPlugin(TEXT("vornicLIVEkit"));
	ASSERT_TRUE(LiveKit.IsValid());
	// The lookup ignores case, and the plug-in reports its own spelling and not the one asked for.
	EXPECT_EQ(LiveKit->GetName(), FString(TEXT("VornicLiveKit")));
	EXPECT_EQ(LiveKit->GetBaseDir(), FPaths::ConvertRelativePathToFull(FPaths::ProjectPluginsDir() / TEXT("VornicLiveKit")));
	EXPECT_EQ(LiveKit->GetContentDir(), LiveKit->GetBaseDir() / TEXT("Content"));
	EXPECT_TRUE(LiveKit->IsEnabled());

	TSharedPtr<IPlugin> OnlyHere = IPluginManager::Get().FindPlugin(TEXT("OnlyHere"));
	ASSERT_TRUE(OnlyHere.IsValid());
	EXPECT_EQ(OnlyHere->GetBaseDir(), Extra / TEXT("OnlyHere"));
	// The descriptor's path follows from folder and name; this test writes no such file.
	EXPECT_EQ(OnlyHere->GetDescriptorFileName(), Extra / TEXT("OnlyHere/OnlyHere.uplugin"));

	// Listing must agree with FindPlugin: two folders hold the name, but it is counted once.
	int32 LiveKits = 0;
	for (const TSharedRef<IPlugin>& Plugin : IPluginManager::Get().GetDiscoveredPlugins())
	{
		LiveKits += Plugin->GetName().Equals(TEXT("VornicLiveKit"), ESearchCase::IgnoreCase) ? 1 : 0;
	}
	EXPECT_EQ(LiveKits, 1);

	// "VornicLiveKit/Binaries" does exist under Extra, so it is refused for its slash and not
	// because the folder is absent.
	for (const TCHAR* Name : {TEXT(""), TEXT("NoSuchPlugin"), TEXT(".."), TEXT("../Extra"), TEXT("VornicLiveKit/Binaries"), TEXT("Only\nHere")})
	{
		EXPECT_FALSE(IPluginManager::Get().FindPlugin(Name).IsValid()) << TCHAR_TO_UTF8(Name);
	}
}
