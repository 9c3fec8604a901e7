// Plug-ins found by their descriptors under a search path: their names and base folders, nested
// folders, the enabled switch, and names that are not there.
#include "HAL/FileManager.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/FileHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(PluginManager, FindsPluginsByTheirDescriptorsUnderASearchPath)
{
	char Template[] = "/tmp/vornic-plugins-XXXXXX";
	ASSERT_NE(::mkdtemp(Template), nullptr);
	const FString Root(Template);
	FFileHelper::SaveStringToFile(TEXT("{ \"FriendlyName\": \"First\" }"), *(Root / TEXT("TestPluginFirst/TestPluginFirst.uplugin")));
	FFileHelper::SaveStringToFile(TEXT("{}"), *(Root / TEXT("Group/TestPluginNested/TestPluginNested.uplugin")));
	FFileHelper::SaveStringToFile(TEXT("{ \"EnabledByDefault\" : false }"), *(Root / TEXT("TestPluginOff/TestPluginOff.uplugin")));
	// A plug-in's own folders are not searched for more plug-ins.
	FFileHelper::SaveStringToFile(TEXT("{}"), *(Root / TEXT("TestPluginFirst/Inner/TestPluginInner.uplugin")));

	IPluginManager& Manager = IPluginManager::Get();
	Manager.AddPluginSearchPath(Root);
	const TSharedPtr<IPlugin> First = Manager.FindPlugin(TEXT("TestPluginFirst"));
	ASSERT_TRUE(First.IsValid());
	EXPECT_EQ(First->GetBaseDir(), Root / TEXT("TestPluginFirst"));
	EXPECT_EQ(First->GetBaseDir() / TEXT("Shaders"), Root / TEXT("TestPluginFirst/Shaders"));
	EXPECT_EQ(First->GetMountedAssetPath(), TEXT("/TestPluginFirst/"));
	EXPECT_TRUE(First->IsEnabled());
	const TSharedPtr<IPlugin> Nested = Manager.FindPlugin(TEXT("TestPluginNested"));
	ASSERT_TRUE(Nested.IsValid());
	EXPECT_EQ(Nested->GetBaseDir(), Root / TEXT("Group/TestPluginNested"));
	const TSharedPtr<IPlugin> Off = Manager.FindPlugin(TEXT("TestPluginOff"));
	ASSERT_TRUE(Off.IsValid());
	EXPECT_FALSE(Off->IsEnabled());
	EXPECT_FALSE(Manager.GetEnabledPlugins().ContainsByPredicate([](const TSharedRef<IPlugin>& P) { return P->GetName() == TEXT("TestPluginOff"); }));
	EXPECT_FALSE(Manager.FindPlugin(TEXT("TestPluginInner")).IsValid());
	EXPECT_FALSE(Manager.FindPlugin(TEXT("NoSuchPlugin")).IsValid());
	IFileManager::Get().DeleteDirectory(*Root, false, true);
	// Gone from the disk: gone after a refresh.
	Manager.RefreshPluginsList();
	EXPECT_FALSE(Manager.FindPlugin(TEXT("TestPluginFirst")).IsValid());
}
