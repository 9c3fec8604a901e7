// Emitter nodes: the effect system by type and preset (unknown pairs give none), parameters sent to
// the effect and kept as text for the writer and for copies, read back by kind, and the effect
// activated or hidden with the node's viewer visibility.

#include "../SceneNodes/NodeTestWorld.h"

#include "Math/RandomStream.h"
#include "NiagaraComponent.h"
#include "NiagaraSystem.h"
#include "Particles/ParticleSystemComponent.h"
#include "SceneNodes/VornicEmitterNode.h"

using namespace VornicNodeTests;

namespace
{
	using E = AVornicEmitterNode;

	// The empty class only gives these tests their own suite name; the set-up comes from
	// FNodeTest.
	class NodeEmitterTest : public FNodeTest
	{
	};
}

TEST_F(NodeEmitterTest, TypesAndPresetsChooseTheSystemAndUnknownPairsGiveNone)
{
	AVornicEmitterNode* Node = Spawn<AVornicEmitterNode>(TEXT("Fx"));
	EXPECT_EQ(Node->GetEntityType(), 4);
	EXPECT_EQ(Node->GetNodeTypeInfo(), TEXT("SceneNode/Emitter"));
	EXPECT_EQ(Node->GetParticleSystemPreset(), TEXT("None"));
	struct FCase { int32 Type; const TCHAR* Preset; const TCHAR* Asset; };
	// The table mixes the letter case of presets on purpose: "area" finds P_SmokeSpread and
	// "default" finds P_Steam, so presets match without regard to case. The last four rows give
	// null for different reasons: a preset that Spark lacks, the preset None, the type number 9,
	// and the type None even with the preset Default.
	for (const FCase& Case : {FCase{E::Fire, TEXT("Calm"), TEXT("P_CalmFire")}, FCase{E::Smoke, TEXT("area"), TEXT("P_SmokeSpread")},
			 FCase{E::Shower, TEXT("Default"), TEXT("P_Water")}, FCase{E::Steam, TEXT("default"), TEXT("P_Steam")},
			 FCase{E::Spark, TEXT("Calm"), nullptr}, FCase{E::Fire, TEXT("None"), nullptr}, FCase{9, TEXT("Default"), nullptr}, FCase{E::None, TEXT("Default"), nullptr}})
	{
		UNiagaraSystem* System = Node->LoadNiagaraSystem(Case.Type, Case.Preset);
		// A null system compares as an empty string, so a single expectation covers both the found
		// and the missing rows. The type and preset are printed on failure because the loop would
		// otherwise not tell which row broke.
		EXPECT_EQ(System ? System->GetName() : FString(), Case.Asset ? FString(Case.Asset) : FString()) << Case.Type << " " << TCHAR_TO_UTF8(Case.Preset);
	}

	Node->SetParticleSystem(E::Fire, TEXT("Default"));
	EXPECT_EQ(Node->GetParticleSystemType(), int32(E::Fire));
	ASSERT_NE(Node->NiagaraComponent->GetAsset(), nullptr);
	// The asset's own user parameter is checked, so a system of another kind installed under type
	// Fire would fail here.
	EXPECT_TRUE(Node->NiagaraComponent->GetAsset()->HasUserParameter(TEXT("FireColor")));
	EXPECT_EQ(Node->GetNodeTypeInfo(), TEXT("SceneNode/Emitter/Fire"));
	// The same type again changes nothing, whatever the preset.
	Node->SetParticleSystem(E::Fire, TEXT("Calm"));
	// The setter compares the type alone. A caller that wants Calm after Default must therefore
	// leave the type Fire first, for example through a pair that ends at None.
	EXPECT_EQ(Node->GetParticleSystemPreset(), TEXT("Default"));
	// A pair without a system leaves the node at None with no asset.
	Node->SetParticleSystem(E::Spark, TEXT("Calm"));
	EXPECT_EQ(Node->GetParticleSystemType(), int32(E::None));
	EXPECT_EQ(Node->GetParticleSystemPreset(), TEXT("None"));
	EXPECT_EQ(Node->NiagaraComponent->GetAsset(), nullptr);
	// A failed pair does not block the node: from None, the next known pair is installed as usual.
	Node->SetParticleSystem(E::Steam, TEXT("Default"));
	EXPECT_EQ(Node->GetNodeTypeInfo(), TEXT("SceneNode/Emitter/Steam"));
}

TEST_F(NodeEmitterTest, ParametersReachTheEffectAndAreKeptAsTextByKind)
{
	AVornicEmitterNode* Node = Spawn<AVornicEmitterNode>(TEXT("Fx"));
	Node->SetParticleParameter(TEXT("Density"), 2.f);
	Node->SetParticleParameter(TEXT("Density"), 3.f);
	Node->SetParticleParameter(TEXT("Density"), FLinearColor(1, 0, 0, 1));
	Node->SetParticleParameter(TEXT("Offset"), FVector(1, 2, 3));
	Node->SetParticleParameter(TEXT("FireColor"), FLinearColor(0.5f, 0.25f, 0, 1));
	// Five calls used three names, Density three times, so three entries are expected in the order
	// of their first use. The assertion also guards the indexing below.
	ASSERT_EQ(Node->GetParameters().Num(), 3);
	// One entry per name; a colour under a float's name keeps the float kind with the colour text.
	EXPECT_EQ(Node->GetParameters()[0].Type, EVornicNiagaraParameterType::eUserParameter_Float);
	EXPECT_EQ(Node->GetParameters()[0].Value, FLinearColor(1, 0, 0, 1).ToString());
	// The text form of a vector has three decimals, so digits beyond the third are not in the
	// stored text.
	EXPECT_EQ(Node->GetParameters()[1].Value, TEXT("X=1.000 Y=2.000 Z=3.000"));
	ASSERT_NE(Node->NiagaraComponent->FindVectorParameter(TEXT("Offset")), nullptr);

	// The start value differs from the expected one, so a getter that returns true without writing
	// its output fails.
	FVector V(9, 9, 9);
	EXPECT_TRUE(Node->GetParticleParameter(TEXT("Offset"), V));
	EXPECT_EQ(V, FVector(1, 2, 3));
	FLinearColor C;
	EXPECT_TRUE(Node->GetParticleParameter(TEXT("FireColor"), C));
	EXPECT_EQ(C, FLinearColor(0.5f, 0.25f, 0, 1));
	// Never set: false, the output as it was.
	float F = 7.f;
	// The sentinel 7 proves that a failed read leaves the caller's default in place; callers can
	// therefore fill the output first and ignore the result.
	EXPECT_FALSE(Node->GetParticleParameter(TEXT("Strength"), F));
	EXPECT_EQ(F, 7.f);
	V = FVector(4, 4, 4);
	EXPECT_FALSE(Node->GetParticleParameter(TEXT("Strength"), V));
	EXPECT_EQ(V, FVector(4, 4, 4));

	// The collision switch also goes to the effect as a bool, true above one half.
	for (const float Value : {0.5f, 0.51f})
	{
		// 0.5 is exact in a float, so the first pass tests the limit itself: 0.5 gives false and
		// 0.51 gives true. A comparison with "at least" would fail the first pass.
		Node->SetParticleParameter(TEXT("bCollisionEnabled"), Value);
		ASSERT_NE(Node->NiagaraComponent->FindBoolParameter(TEXT("bCollisionEnabled")), nullptr);
		EXPECT_EQ(*Node->NiagaraComponent->FindBoolParameter(TEXT("bCollisionEnabled")), Value > 0.5f);
	}
	Node->SetParticleParameter(TEXT("SmokeEnabled"), 1.f);
	bool bSmoke = false;
	// The value was set as a float and is read as a bool, so the getter converts between the two
	// kinds: 1.0 comes back as true.
	EXPECT_TRUE(Node->GetParticleParameter(TEXT("SmokeEnabled"), bSmoke));
	EXPECT_TRUE(bSmoke);
	// A new name is appended, so the newest entry is the last one. A whole number keeps one
	// decimal in its text, "1.0" and not "1".
	EXPECT_EQ(Node->GetParameters().Last().Value, TEXT("1.0"));
}

TEST_F(NodeEmitterTest, CopiesRepeatTheEffectAndViewerVisibilityActivatesIt)
{
	AVornicEmitterNode* Node = Spawn<AVornicEmitterNode>(TEXT("Fx"));
	Node->SetParticleSystem(E::Smoke, TEXT("Area"));
	Node->SetParticleParameter(TEXT("Strength"), 4.f);
	Node->SetParticleParameter(TEXT("SmokeColor"), FLinearColor(0.2f, 0.2f, 0.2f, 1));
	AVornicEmitterNode* Copy = Cast<AVornicEmitterNode>(Node->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetParticleSystemType(), int32(E::Smoke));
	EXPECT_EQ(Copy->GetParticleSystemPreset(), TEXT("Area"));
	ASSERT_EQ(Copy->GetParameters().Num(), 2);
	// Entries are compared index by index, so the copy must keep the order of the source as well
	// as its names, values and kinds.
	for (int32 i = 0; i < 2; ++i)
	{
		EXPECT_EQ(Copy->GetParameters()[i].Name, Node->GetParameters()[i].Name);
		EXPECT_EQ(Copy->GetParameters()[i].Value, Node->GetParameters()[i].Value);
		EXPECT_EQ(Copy->GetParameters()[i].Type, Node->GetParameters()[i].Type);
	}
	// A source of type None copies its store too.
	AVornicEmitterNode* Plain = Spawn<AVornicEmitterNode>(TEXT("Plain"));
	Plain->SetParticleParameter(TEXT("Count"), 5.f);
	AVornicEmitterNode* PlainCopy = Cast<AVornicEmitterNode>(Plain->CopyNode(false));
	ASSERT_NE(PlainCopy, nullptr);
	EXPECT_EQ(PlainCopy->GetParameters().Num(), 1);

	// As loaded: hidden and inactive until shown.
	Node->SetViewerVisibility(false, false, false);
	EXPECT_FALSE(Node->NiagaraComponent->IsActive());
	EXPECT_FALSE(Node->NiagaraComponent->IsVisible());
	Node->SetViewerVisibility(true, false, false);
	EXPECT_TRUE(Node->NiagaraComponent->IsActive());
	EXPECT_TRUE(Node->NiagaraComponent->IsVisible());
	// The viewer still shows the node at this point, so it is the smoke switch alone that hides
	// the component.
	Node->SetSmokeEnabled(false);
	EXPECT_FALSE(Node->GetSmokeEnabled());
	EXPECT_FALSE(Node->NiagaraComponent->IsVisible());
}

// A node whose legacy component holds a system sends its values there alone (nothing is stored),
// lists that component's parameters, and a copy with a legacy system repeats them.
TEST_F(NodeEmitterTest, ALegacySystemTakesTheValuesAndCopiesRepeatThem)
{
	AVornicEmitterNode* Node = Spawn<AVornicEmitterNode>(TEXT("Old"));
	// An empty particle system is enough: the presence of a template on the legacy component
	// decides where values go, not what the template contains.
	Node->ParticleComponent->SetTemplate(NewObject<UParticleSystem>());
	Node->SetParticleParameter(TEXT("Strength"), 4.f);
	Node->SetParticleParameter(TEXT("Angle"), FVector(1, 2, 3));
	Node->SetParticleParameter(TEXT("FireColor"), FLinearColor(1, 0, 0, 1));
	EXPECT_TRUE(Node->GetParameters().IsEmpty());
	float Strength = 0.f;
	ASSERT_TRUE(Node->GetParticleParameter(TEXT("Strength"), Strength));
	EXPECT_EQ(Strength, 4.f);
	TArray<TPair<FName, EParticleSysParamType>> Legacy;
	Node->ListParameterNamesAndTypes(Legacy);
	// The list follows the order of the calls above, and the overload that was called decides the
	// kind: float gives scalar, FVector gives vector, FLinearColor gives colour.
	ASSERT_EQ(Legacy.Num(), 3);
	EXPECT_EQ(Legacy[0].Key, FName(TEXT("Strength")));
	EXPECT_EQ(Legacy[0].Value, PSPT_Scalar);
	EXPECT_EQ(Legacy[1].Value, PSPT_Vector);
	EXPECT_EQ(Legacy[2].Value, PSPT_Color);

	AVornicEmitterNode* Copy = Spawn<AVornicEmitterNode>(TEXT("OldCopy"));
	// The target gets its template before the copy, because the template is what sends the copied
	// values to the legacy component and keeps the store empty, as the last expectation checks.
	Copy->ParticleComponent->SetTemplate(NewObject<UParticleSystem>());
	Copy->CopyEmitterDataFrom(Node);
	FVector Angle = FVector::ZeroVector;
	FLinearColor Colour = FLinearColor::Black;
	ASSERT_TRUE(Copy->GetParticleParameter(TEXT("Angle"), Angle));
	EXPECT_EQ(Angle, FVector(1, 2, 3));
	ASSERT_TRUE(Copy->GetParticleParameter(TEXT("FireColor"), Colour));
	EXPECT_EQ(Colour, FLinearColor(1, 0, 0, 1));
	EXPECT_TRUE(Copy->GetParameters().IsEmpty());
}

TEST(NodeEmitterUnits, TheUniformDistributionTakesItsBoundsFromTheComponent)
{
	UVornicDistributionFloatUniformParam* Distribution = NewObject<UVornicDistributionFloatUniformParam>();
	// With both defaults at 1 the result can only be 1, whatever is drawn, so the call can be
	// checked exactly without a component or a stream.
	Distribution->DefaultMin = 1.f;
	Distribution->DefaultMax = 1.f;
	EXPECT_FLOAT_EQ(Distribution->GetValue(0.f, nullptr, nullptr), 1.f);
	UParticleSystemComponent* Component = NewObject<UParticleSystemComponent>();
	Distribution->MinParameterName = TEXT("Lo");
	Distribution->MaxParameterName = TEXT("Hi");
	// The component's range of 10 to 20 lies apart from the defaults of 1, so a draw that ignored
	// the component would return 1 and fail.
	Component->SetFloatParameter(TEXT("Lo"), 10.f);
	Component->SetFloatParameter(TEXT("Hi"), 20.f);
	// The fixed seed gives the same twenty draws on each run, so a failure can be repeated.
	FRandomStream Stream(7);
	for (int32 i = 0; i < 20; ++i)
	{
		const float Value = Distribution->GetValue(0.f, Component, &Stream);
		EXPECT_GE(Value, 10.f);
		EXPECT_LE(Value, 20.f);
	}
	// Baking would store the values in a table ahead of time, but these bounds are known only once
	// a component supplies them.
	EXPECT_FALSE(Distribution->CanBeBaked());
}
