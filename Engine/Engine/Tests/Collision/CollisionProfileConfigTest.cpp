// Collision presets and project channels read from the engine ini, as the project's settings give them.

#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Misc/ConfigCacheIni.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	const TCHAR* Section = TEXT("/Script/Engine.CollisionProfile");

	class CollisionProfileConfig : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			World = MakeUnique<FTestWorld>(); // loads the configuration
			ASSERT_NE(GConfig, nullptr);
		}
		void TearDown() override
		{
			for (const TCHAR* Key : {TEXT("DefaultChannelResponses"), TEXT("Profiles"), TEXT("EditProfiles"), TEXT("ProfileRedirects")})
			{
				GConfig->SetArray(Section, Key, TArray<FString>(), GEngineIni);
			}
			UCollisionProfile::Get()->LoadProfileConfig();
			World.Reset();
		}
		TUniquePtr<FTestWorld> World;
	};
}

TEST_F(CollisionProfileConfig, ProjectChannelsPresetsEditsAndRedirects)
{
	GConfig->SetArray(Section, TEXT("DefaultChannelResponses"),
		{TEXT("(Channel=ECC_GameTraceChannel1,DefaultResponse=ECR_Ignore,bTraceType=True,bStaticObject=False,Name=\"Beam\")"),
			TEXT("(Channel=ECC_GameTraceChannel3,DefaultResponse=ECR_Overlap,bTraceType=False,bStaticObject=False,Name=\"RightHand\")"),
			TEXT("(Channel=ECC_Pawn,DefaultResponse=ECR_Ignore,Name=\"NotAProjectChannel\")"), TEXT("broken")},
		GEngineIni);
	GConfig->SetArray(Section, TEXT("Profiles"),
		{TEXT("(Name=\"Grabbable\",CollisionEnabled=QueryAndPhysics,bCanModify=True,ObjectTypeName=\"PhysicsBody\",CustomResponses=((Channel=\"Beam\",Response=ECR_Block),(Channel=\"Pawn\",Response=ECR_Overlap),(Channel=\"Nowhere\",Response=ECR_Block)),HelpMessage=\"Things, with a comma\")"),
			TEXT("(Name=\"OverlapAll\",CollisionEnabled=QueryOnly,ObjectTypeName=\"WorldStatic\",CustomResponses=((Channel=\"WorldStatic\",Response=ECR_Overlap)))"),
			TEXT("(CollisionEnabled=QueryOnly)")},
		GEngineIni);
	GConfig->SetArray(Section, TEXT("EditProfiles"), {TEXT("(Name=\"Pawn\",CustomResponses=((Channel=\"RightHand\",Response=ECR_Block)))")}, GEngineIni);
	GConfig->SetArray(Section, TEXT("ProfileRedirects"), {TEXT("(OldName=\"Holdable\",NewName=\"Grabbable\")")}, GEngineIni);
	UCollisionProfile* Profiles = UCollisionProfile::Get();
	Profiles->LoadProfileConfig();

	EXPECT_EQ(Profiles->ReturnChannelNameFromContainerIndex(ECC_GameTraceChannel1), FName(TEXT("Beam")));
	EXPECT_EQ(Profiles->ReturnChannelNameFromContainerIndex(ECC_GameTraceChannel2), FName(TEXT("GameTraceChannel2")));
	EXPECT_EQ(Profiles->ReturnChannelNameFromContainerIndex(ECC_Pawn), FName(TEXT("Pawn")));
	ECollisionChannel Channel = ECC_WorldStatic;
	ASSERT_TRUE(Profiles->ConvertChannelNameToChannel(TEXT("RightHand"), Channel));
	EXPECT_EQ(Channel, ECC_GameTraceChannel3);
	EXPECT_EQ(Profiles->GetChannelDefaultResponse(ECC_GameTraceChannel1), ECR_Ignore);

	FCollisionResponseTemplate T;
	ASSERT_TRUE(Profiles->GetProfileTemplate(FName(TEXT("Grabbable")), T));
	EXPECT_EQ(T.ObjectType, ECC_PhysicsBody);
	EXPECT_EQ(T.CollisionEnabled, ECollisionEnabled::QueryAndPhysics);
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_GameTraceChannel1), ECR_Block);
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_GameTraceChannel3), ECR_Overlap); // the channel's default
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_Pawn), ECR_Overlap);
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_Camera), ECR_Block);
	EXPECT_EQ(T.HelpMessage, FString(TEXT("Things, with a comma")));
	// A project preset of an engine name replaces it; engine presets take the project channels' defaults.
	ASSERT_TRUE(Profiles->GetProfileTemplate(FName(TEXT("OverlapAll")), T));
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_WorldStatic), ECR_Overlap);
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_WorldDynamic), ECR_Block);
	ASSERT_TRUE(Profiles->GetProfileTemplate(FName(TEXT("BlockAll")), T));
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_GameTraceChannel1), ECR_Ignore);
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_GameTraceChannel2), ECR_Block);
	ASSERT_TRUE(Profiles->GetProfileTemplate(FName(TEXT("Pawn")), T));
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_GameTraceChannel3), ECR_Block);
	EXPECT_EQ(T.ResponseToChannels.GetResponse(ECC_Visibility), ECR_Ignore);

	// Components take presets by name, old names through the redirects.
	UBoxComponent* Box = NewObject<UBoxComponent>(GetTransientPackage());
	Box->SetCollisionProfileName(FName(TEXT("Holdable")));
	EXPECT_EQ(Box->GetCollisionObjectType(), ECC_PhysicsBody);
	EXPECT_EQ(Box->GetCollisionResponseToChannel(ECC_GameTraceChannel1), ECR_Block);
	EXPECT_FALSE(Profiles->GetProfileTemplate(FName(TEXT("Nothing")), T));
}
