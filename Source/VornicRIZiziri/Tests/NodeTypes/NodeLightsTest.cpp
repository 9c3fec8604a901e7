// Light records and light source nodes: every node shows its own component made from the record's
// template, template changes rebuild them all, rect lights follow the document scale, copies share
// the record, and the JSON form round-trips the light's type-specific values.

#include "../SceneNodes/NodeTestWorld.h"

#include "Components/DirectionalLightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Data/VornicTransform.h"
#include "Dom/JsonObject.h"
#include "Engine/TextureLightProfile.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicLightUtils.h"

using namespace VornicNodeTests;

namespace
{
	class NodeLightsTest : public FNodeTest
	{
	protected:
		template <typename T>
		T* Template(float Intensity)
		{
			T* Light = NewObject<T>(World->GameState);
			Light->Intensity = Intensity;
			return Light;
		}
	};
}

TEST_F(NodeLightsTest, EveryBoundNodeShowsItsOwnCopyOfTheTemplate)
{
	TSharedPtr<FVornicLight> Record = MakeShared<FVornicLight>();
	UPointLightComponent* Bulb = Template<UPointLightComponent>(5.f);
	Bulb->AttenuationRadius = 321.f;
	Record->SetLight(Bulb);
	AVornicLightSourceNode* A = Spawn<AVornicLightSourceNode>(TEXT("A"));
	AVornicLightSourceNode* B = Spawn<AVornicLightSourceNode>(TEXT("B"));
	A->SetLight(Record);
	A->SetLight(Record);
	B->SetLight(Record);
	// Binding twice keeps one entry and one component.
	ASSERT_EQ(Record->GetLightNodes().Num(), 2);
	UPointLightComponent* LightA = Cast<UPointLightComponent>(A->LightComponent);
	ASSERT_NE(LightA, nullptr);
	ASSERT_NE(B->LightComponent, nullptr);
	EXPECT_NE(LightA, B->LightComponent);
	EXPECT_NE(LightA, Bulb);
	EXPECT_EQ(Record->GetLight(A), LightA);
	EXPECT_FLOAT_EQ(LightA->Intensity, 5.f);
	EXPECT_FLOAT_EQ(LightA->AttenuationRadius, 321.f);
	EXPECT_EQ(LightA->GetOuter(), A);
	EXPECT_TRUE(LightA->IsRegistered());
	EXPECT_EQ(LightA->GetAttachParent(), A->GetBaseComponent());

	// A new spot-light template gives both nodes new spot lights and marks both changed.
	A->SetChanged(false);
	B->SetChanged(false);
	USpotLightComponent* Spot = Template<USpotLightComponent>(9.f);
	Spot->SetRelativeRotation(FRotator(-30, 10, 0));
	Record->SetLight(Spot);
	for (AVornicLightSourceNode* Node : {A, B})
	{
		USpotLightComponent* Made = Cast<USpotLightComponent>(Node->LightComponent);
		ASSERT_NE(Made, nullptr);
		EXPECT_FLOAT_EQ(Made->Intensity, 9.f);
		EXPECT_TRUE(Made->GetRelativeRotation().Equals(FRotator(-30, 10, 0), 1e-4));
		EXPECT_TRUE(Node->IsChanged());
	}
	EXPECT_FALSE(IsValid(LightA));

	// A template of no known type removes the nodes' components.
	Record->SetLight(nullptr);
	EXPECT_EQ(A->LightComponent, nullptr);
	EXPECT_EQ(Record->GetLight(A), nullptr);
	// A node that was never bound has no light of the record.
	EXPECT_EQ(Record->GetLight(Spawn<AVornicLightSourceNode>(TEXT("C"))), nullptr);
}

TEST_F(NodeLightsTest, RectLightsFollowTheDocumentScaleAndCopiesShareTheRecord)
{
	World->GameState->GetSceneManager()->SetTheScene(Root);
	TSharedPtr<FVornicLight> Record = MakeShared<FVornicLight>();
	Record->SetLight(Template<URectLightComponent>(2.f));
	AVornicLightSourceNode* Panel = Spawn<AVornicLightSourceNode>(TEXT("Panel"));
	TSharedPtr<FVornicTransform> Placement = MakeShared<FVornicTransform>();
	Placement->SetTransformWithoutUpdate(FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2, 3, 1)));
	Panel->SetVornicTransform(Placement);
	Panel->SetLight(Record);
	URectLightComponent* Rect = Cast<URectLightComponent>(Panel->LightComponent);
	ASSERT_NE(Rect, nullptr);
	EXPECT_FLOAT_EQ(Rect->SourceHeight, 2.f);
	EXPECT_FLOAT_EQ(Rect->SourceWidth, 3.f);

	AVornicLightSourceNode* Copy = Cast<AVornicLightSourceNode>(Panel->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetLightRecord(), Record);
	ASSERT_NE(Copy->LightComponent, nullptr);
	EXPECT_NE(Copy->LightComponent, Panel->LightComponent);
	Panel->Destroy();
	World->Tick();
	EXPECT_TRUE(IsValid(Copy->LightComponent));
	EXPECT_EQ(Record->GetLightNodes().Num(), 1);
	// Loading a copy from something that is no light changes nothing.
	Copy->LoadNodeCopyFrom(Spawn(TEXT("Plain")));
	EXPECT_EQ(Copy->GetLightRecord(), Record);
}

TEST_F(NodeLightsTest, TheJsonFormCarriesEachTypesValues)
{
	// A point light with a profile writes "IESLight" and no "PointLight"; read back it is pitched up
	// and finds its profile again in the scene data.
	UTextureLightProfile* Profile = NewObject<UTextureLightProfile>(World->GameState);
	Data->AddTexture(TEXT("/scene/profiles/lamp.ies"), Profile);
	UPointLightComponent* Bulb = Template<UPointLightComponent>(3.f);
	Bulb->RegisterComponentWithWorld(World->GetWorld());
	Bulb->SetIESTexture(Profile);
	Bulb->IESBrightnessScale = 2.5f;
	Bulb->SetLightColor(FLinearColor(1, 0.5f, 0.25f, 1), false);
	TSharedPtr<FJsonObject> Json = FVornicLightUtils::ToJsonObject(Bulb);
	ASSERT_TRUE(Json.IsValid());
	EXPECT_EQ(Json->GetStringField(TEXT("LightType")), TEXT("Point"));
	EXPECT_FALSE(Json->HasField(TEXT("PointLight")));
	ASSERT_TRUE(Json->HasField(TEXT("IESLight")));
	EXPECT_DOUBLE_EQ(Json->GetObjectField(TEXT("IESLight"))->GetNumberField(TEXT("LightPowerMultiplier")), 2.5);
	UPointLightComponent* Back = Cast<UPointLightComponent>(FVornicLightUtils::FromJsonObject(Json, Data, World->GameState));
	ASSERT_NE(Back, nullptr);
	EXPECT_EQ(Back->IESTexture, Profile);
	EXPECT_FLOAT_EQ(Back->IESBrightnessScale, 2.5f);
	EXPECT_FLOAT_EQ(Back->Intensity, 3.f);
	EXPECT_NEAR(Back->GetRelativeRotation().Pitch, 90.0, 1e-4);

	// A bare spot type in any case: a spot light, opaque black, no power, no shadows, pitched down.
	TSharedPtr<FJsonObject> Bare = MakeShared<FJsonObject>();
	Bare->SetStringField(TEXT("LightType"), TEXT("spot"));
	ULightComponent* Spot = FVornicLightUtils::FromJsonObject(Bare, Data, World->GameState);
	ASSERT_NE(Cast<USpotLightComponent>(Spot), nullptr);
	EXPECT_EQ(Spot->GetLightColor(), FLinearColor(0, 0, 0, 1));
	EXPECT_FLOAT_EQ(Spot->Intensity, 0.f);
	EXPECT_FALSE(Spot->CastShadows);
	EXPECT_NEAR(Spot->GetRelativeRotation().Pitch, -90.0, 1e-4);
	// Unknown types read as point lights; missing inputs give nothing.
	Bare->SetStringField(TEXT("LightType"), TEXT("Laser"));
	EXPECT_NE(Cast<UPointLightComponent>(FVornicLightUtils::FromJsonObject(Bare, Data, World->GameState)), nullptr);
	EXPECT_EQ(FVornicLightUtils::FromJsonObject(Bare, nullptr, World->GameState), nullptr);
	EXPECT_EQ(FVornicLightUtils::FromJsonObject(nullptr, Data, World->GameState), nullptr);

	// Spot values round-trip; directional and rect lights carry the common keys only.
	USpotLightComponent* Cone = Template<USpotLightComponent>(4.f);
	Cone->SetInnerConeAngle(10.f);
	Cone->SetOuterConeAngle(25.f);
	Cone->SetAttenuationRadius(700.f);
	USpotLightComponent* ConeBack = Cast<USpotLightComponent>(FVornicLightUtils::FromJsonObject(FVornicLightUtils::ToJsonObject(Cone), Data, World->GameState));
	ASSERT_NE(ConeBack, nullptr);
	EXPECT_FLOAT_EQ(ConeBack->InnerConeAngle, 10.f);
	EXPECT_FLOAT_EQ(ConeBack->OuterConeAngle, 25.f);
	EXPECT_FLOAT_EQ(ConeBack->AttenuationRadius, 700.f);
	TSharedPtr<FJsonObject> Sun = FVornicLightUtils::ToJsonObject(Template<UDirectionalLightComponent>(1.f));
	EXPECT_EQ(Sun->Values.Num(), 4);
	EXPECT_EQ(FVornicLightUtils::GetLightTypeName(3), TEXT("Rect"));
	EXPECT_EQ(FVornicLightUtils::GetLightTypeName(7), TEXT(""));
}

TEST_F(NodeLightsTest, ALateJoinersFormReplacesTheTemplateOnlyWhenItBuilds)
{
	TSharedPtr<FVornicLight> Record = MakeShared<FVornicLight>();
	Record->SetLight(Template<UPointLightComponent>(1.f));
	AVornicLightSourceNode* Lamp = Spawn<AVornicLightSourceNode>(TEXT("Lamp"));
	Lamp->SetLight(Record);
	Lamp->LightJson = MakeShared<FJsonObject>();
	Lamp->LightJson->SetStringField(TEXT("LightType"), TEXT("Directional"));
	Lamp->LightJson->SetNumberField(TEXT("LightPower"), 6.0);
	Lamp->FinalizeLoad();
	ASSERT_NE(Cast<UDirectionalLightComponent>(Record->GetLight()), nullptr);
	ASSERT_NE(Cast<UDirectionalLightComponent>(Lamp->LightComponent), nullptr);
	EXPECT_FLOAT_EQ(Lamp->LightComponent->Intensity, 6.f);
	// Without scene data no template is built and the previous one stays.
	ULightComponent* Kept = Record->GetLight();
	Lamp->SetChanged(true);
	World->GameState->VornicDataInstance = nullptr;
	Lamp->FinalizeLoad();
	World->GameState->VornicDataInstance = Data;
	EXPECT_EQ(Record->GetLight(), Kept);
	EXPECT_NE(Lamp->LightComponent, nullptr);
}
