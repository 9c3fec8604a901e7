// Liquid nodes: the capacity from the container's width, the level shown through the fluid
// material and written in litres to a bound variable, and pouring: a tilted container moves a
// share of its capacity per frame into the liquid node below, never more than it holds nor more
// than the target has room for, and nothing onto other actors or into a full target.

#include "Async/TaskGraphInterfaces.h"
#include "Tests/GameThreadPump.h"
#include "../SceneNodes/NodeTestWorld.h"
#include "../Play/GeometryFixture.h"

#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "NiagaraComponent.h"
#include "NiagaraSystem.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DLiquidNode.h"

#include <limits>

using namespace VornicNodeTests;

namespace
{
	class NodeLiquidTest : public FNodeTest
	{
	protected:
		// A mesh node of class T whose mesh is a cube of side 2 * Half centred at At, built and
		// with its collision box, blocking traces.
		template <typename T>
		T* Container(const TCHAR* Name, const FVector& At, double Half)
		{
			T* Node = Spawn<T>(Name);
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetActorLocation(At);
			Node->SetGeometryWithoutUpdate(0, VornicPlayTests::MakeBoxGeometry(FVector(-Half), FVector(Half)));
			Node->StaticMeshComponent->SetCollisionProfileName(TEXT("BlockAll"), false);
			bool bBuilt = false;
			Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
			// The mesh is built off the game thread: frames run until it is there, however loaded the
			// machine is (bounded only as a guard against a build that never ends).
			EXPECT_TRUE(VornicTests::PumpUntil([&] {
				World->Tick();
				return bBuilt;
			}, 120.0));
			Node->Setup3DNodeCollision();
			return Node;
		}

		UEventsVariable* Variable(EVariableType Type, const TCHAR* Value)
		{
			AVornicEventManager* Events = World->GameState->EventManagerActor;
			UEventsVariable* Made = NewObject<UEventsVariable>(Events);
			Made->Name = TEXT("Volume");
			Made->VariableType = Type;
			Made->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			Made->ValueFromString(Value);
			Events->AddVariable(Made);
			return Made;
		}

		static float Count(const AVornic3DLiquidNode* Node)
		{
			const float* Found = Node->PouringLiquidSystem->FindFloatParameter(TEXT("Count"));
			return Found ? *Found : -1.0f;
		}

		static float SurfaceOffset(AVornic3DLiquidNode* Node) { return Node->GetFluidMaterial()->K2_GetVectorParameterValue(TEXT("WaterCenterOffset")).B; }
	};
}

TEST_F(NodeLiquidTest, LoadingSizesTheContainerAndShowsItsLevelInTheMaterialAndTheVariable)
{
	AVornic3DLiquidNode* Jug = Container<AVornic3DLiquidNode>(TEXT("Jug"), FVector(600, 600, 300), 10.0);
	UEventsVariable* Litres = Variable(EVariableType::NUMBER, TEXT("0"));
	Jug->VariableGUID = Litres->VariableGUID;
	Jug->FluidColor = FLinearColor(0.2f, 0.4f, 0.6f, 1.0f);
	// The document's 10 litres do not fit in a container 20 units wide (8 litres).
	Jug->CurrentVolume = 10000.0f;
	Jug->FinalizeLoad();
	EXPECT_EQ(Jug->GetMaxVolume(), 8000.0f);
	EXPECT_EQ(Jug->GetCurrentVolume(), 8000.0f);
	EXPECT_EQ(Jug->GetFluidFill(), 1.0f);
	EXPECT_EQ(Jug->GetBoundVariable(), Litres);
	EXPECT_DOUBLE_EQ(Litres->GetNumberValue(), 8.0);

	// The stream: its asset, no particles, the liquid's colour, at the top centre, an eighth as wide.
	ASSERT_NE(Jug->PouringLiquidSystem->GetAsset(), nullptr);
	EXPECT_EQ(Jug->PouringLiquidSystem->GetAsset()->GetName(), TEXT("P_PouringWater"));
	EXPECT_EQ(Count(Jug), 0.0f);
	ASSERT_NE(Jug->PouringLiquidSystem->FindColorParameter(TEXT("ShowerColor")), nullptr);
	EXPECT_EQ(*Jug->PouringLiquidSystem->FindColorParameter(TEXT("ShowerColor")), Jug->FluidColor);
	EXPECT_TRUE(Jug->GetPourOrigin().Equals(FVector(600, 600, 311), 1e-3));
	EXPECT_TRUE(Jug->PouringLiquidSystem->GetComponentLocation().Equals(FVector(600, 600, 311), 1e-3));
	EXPECT_TRUE(Jug->PouringLiquidSystem->GetComponentScale().Equals(FVector(2.5), 1e-5));

	// The fluid material on the mesh: surface radius, colour and a full level 1.25 heights up.
	UMaterialInstanceDynamic* Fluid = Jug->GetFluidMaterial();
	ASSERT_NE(Fluid, nullptr);
	EXPECT_EQ(Jug->StaticMeshComponent->GetMaterial(0), Fluid);
	EXPECT_NEAR(Fluid->K2_GetVectorParameterValue(TEXT("WaterPlaneRadius")).R, Jug->StaticMeshComponent->Bounds.SphereRadius, 1e-3);
	EXPECT_EQ(Fluid->K2_GetVectorParameterValue(TEXT("WaterPlaneRadius")).G, 10.0f);
	EXPECT_EQ(Fluid->K2_GetVectorParameterValue(TEXT("WaterColor")), Jug->FluidColor);
	EXPECT_NEAR(SurfaceOffset(Jug), 12.5f, 1e-4);

	// Levels are held to 0..1; empty hides the liquid.
	struct FLevel { float Asked; float Stored; float Offset; };
	for (const FLevel& Case : {FLevel{1.5f, 1.0f, 12.5f}, FLevel{0.5f, 0.5f, 0.0f}, FLevel{-1.0f, 0.0f, -2147483648.0f}, FLevel{std::numeric_limits<float>::quiet_NaN(), 0.0f, -2147483648.0f}})
	{
		Jug->UpdateFluid(Case.Asked);
		EXPECT_EQ(Jug->GetFluidFill(), Case.Stored) << Case.Asked;
		EXPECT_NEAR(SurfaceOffset(Jug), Case.Offset, 1e-4) << Case.Asked;
	}

	// The variable reads the content in litres; an integer drops the fraction, text is left alone.
	struct FBinding { EVariableType Type; const TCHAR* Expected; };
	for (const FBinding& Case : {FBinding{EVariableType::NUMBER, TEXT("2.5")}, FBinding{EVariableType::INTEGER, TEXT("2")}, FBinding{EVariableType::STRING, TEXT("text")}})
	{
		UEventsVariable* Bound = Variable(Case.Type, TEXT("text"));
		Jug->VariableGUID = Bound->VariableGUID;
		Jug->CurrentVolume = 2500.0f;
		Jug->FinalizeLoad();
		EXPECT_EQ(Bound->ValueToString(), Case.Expected);
	}
	// The setters store the value only: the surface stays at the level of 2500 in 8000.
	Jug->SetFluidFill(0.9f);
	EXPECT_EQ(Jug->GetFluidFill(), 0.9f);
	EXPECT_NEAR(SurfaceOffset(Jug), -4.6875f, 1e-4);
}

TEST_F(NodeLiquidTest, ATiltedContainerPoursIntoTheLiquidBelowOnlyWhatItHoldsAndTheTargetTakes)
{
	enum class EBelow { Liquid, Mesh };
	struct FCase
	{
		const TCHAR* Name;
		double Tilt;
		float Source;       // cubic centimetres in a container of 8000
		EBelow Below;
		float TargetRoom;   // the room left in a target of 512000
		float Moved;
		bool bStream;
		bool bWithoutAuthority = false;
	};
	const FCase Cases[] = {
		// Half full: pours beyond 55 degrees, 0.05 % of its capacity per frame.
		{TEXT("half at 50"), 50.0, 4000.0f, EBelow::Liquid, 512000.0f, 0.0f, false},
		{TEXT("half at 60"), 60.0, 4000.0f, EBelow::Liquid, 512000.0f, 4.0f, true},
		{TEXT("full at 11"), 11.0, 8000.0f, EBelow::Liquid, 512000.0f, 4.0f, true},
		{TEXT("target nearly full"), 60.0, 4000.0f, EBelow::Liquid, 1.5f, 1.5f, true},
		{TEXT("target full"), 60.0, 4000.0f, EBelow::Liquid, 0.0f, 0.0f, false},
		{TEXT("onto a plain mesh"), 60.0, 4000.0f, EBelow::Mesh, 0.0f, 0.0f, false},
		// Nearly empty and upside down: the last drop and no more.
		{TEXT("last drop"), 170.0, 1.0f, EBelow::Liquid, 512000.0f, 1.0f, true},
		// A copy without authority shows the stream; the volumes move on the authority only.
		{TEXT("without authority"), 60.0, 4000.0f, EBelow::Liquid, 512000.0f, 0.0f, true, true},
	};
	const int32 N = int32(sizeof(Cases) / sizeof(Cases[0]));
	TArray<AVornic3DLiquidNode*> Sources;
	TArray<AVornic3DObjectNode*> Belows;
	for (int32 I = 0; I < N; ++I)
	{
		const FVector Spot(600.0 + 400.0 * I, 600.0, 0.0);
		Sources.Add(Container<AVornic3DLiquidNode>(TEXT("Source"), Spot + FVector(0, 0, 300), 10.0));
		Belows.Add(Cases[I].Below == EBelow::Liquid ? Container<AVornic3DLiquidNode>(TEXT("Target"), Spot, 40.0)
													: Container<AVornic3DObjectNode>(TEXT("Floor"), Spot, 40.0));
	}
	for (int32 I = 0; I < N; ++I)
	{
		Sources[I]->CurrentVolume = Cases[I].Source;
		Sources[I]->FinalizeLoad();
		if (AVornic3DLiquidNode* Target = Cast<AVornic3DLiquidNode>(Belows[I]))
		{
			Target->CurrentVolume = 512000.0f - Cases[I].TargetRoom;
			Target->FinalizeLoad();
			ASSERT_EQ(Target->GetMaxVolume(), 512000.0f);
		}
		Sources[I]->SetActorRotation(FRotator(Cases[I].Tilt, 0.0, 0.0));
		if (Cases[I].bWithoutAuthority)
		{
			Sources[I]->SetRole(ROLE_SimulatedProxy);
		}
	}
	World->Tick();
	for (int32 I = 0; I < N; ++I)
	{
		const FCase& Case = Cases[I];
		AVornic3DLiquidNode* Source = Sources[I];
		EXPECT_NEAR(Source->GetCurrentVolume(), Case.Source - Case.Moved, 1e-3) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_NEAR(Source->GetFluidFill(), (Case.Source - Case.Moved) / 8000.0f, 1e-6) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_GE(Source->GetCurrentVolume(), 0.0f) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Count(Source) > 0.0f, Case.bStream) << TCHAR_TO_UTF8(Case.Name);
		if (Case.bStream)
		{
			EXPECT_NEAR(Count(Source), Case.Tilt * 100.0, 0.5) << TCHAR_TO_UTF8(Case.Name);
		}
		if (AVornic3DLiquidNode* Target = Cast<AVornic3DLiquidNode>(Belows[I]))
		{
			EXPECT_NEAR(Target->GetCurrentVolume(), 512000.0f - Case.TargetRoom + Case.Moved, 1e-2) << TCHAR_TO_UTF8(Case.Name);
			EXPECT_LE(Target->GetCurrentVolume(), Target->GetMaxVolume()) << TCHAR_TO_UTF8(Case.Name);
		}
	}
	// The emptied container stops on the next frame.
	World->Tick();
	EXPECT_EQ(Sources[N - 2]->GetCurrentVolume(), 0.0f);
	EXPECT_EQ(Count(Sources[N - 2]), 0.0f);
}

TEST_F(NodeLiquidTest, CopiesCarryTheLiquidAndAContainerWithoutSizeHoldsNothing)
{
	AVornic3DLiquidNode* Jug = Container<AVornic3DLiquidNode>(TEXT("Jug"), FVector(600, 600, 300), 10.0);
	Jug->CurrentVolume = 3000.0f;
	Jug->SetMixedColor(FLinearColor(1, 0, 0, 1));
	Jug->SetFluidColor(FLinearColor(0, 1, 0, 1));
	Jug->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Jug->FinalizeLoad();
	AVornic3DLiquidNode* Copy = Cast<AVornic3DLiquidNode>(Jug->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_NE(Copy, Jug);
	EXPECT_EQ(Copy->GetCurrentVolume(), 3000.0f);
	EXPECT_EQ(Copy->GetMaxVolume(), 8000.0f);
	EXPECT_EQ(Copy->GetFluidFill(), Jug->GetFluidFill());
	EXPECT_EQ(Copy->GetMixedColor(), FLinearColor(1, 0, 0, 1));
	EXPECT_EQ(Copy->GetFluidColor(), FLinearColor(0, 1, 0, 1));
	EXPECT_EQ(Copy->GetVariableGUID(), Jug->GetVariableGUID());
	// No variable for the key: nothing bound.
	EXPECT_EQ(Jug->GetBoundVariable(), nullptr);

	// No mesh: no capacity, no content, no material, and tilting it pours nothing (no division by zero).
	AVornic3DLiquidNode* Empty = Spawn<AVornic3DLiquidNode>(TEXT("Empty"));
	Empty->SetNodeMobility(EComponentMobility::Movable);
	Empty->CurrentVolume = 5000.0f;
	Empty->FinalizeLoad();
	EXPECT_EQ(Empty->GetMaxVolume(), 0.0f);
	EXPECT_EQ(Empty->GetCurrentVolume(), 0.0f);
	EXPECT_EQ(Empty->GetFluidFill(), 0.0f);
	EXPECT_EQ(Empty->GetFluidMaterial(), nullptr);
	Empty->SetFluidFill(1.0f);
	Empty->SetActorRotation(FRotator(170.0, 0.0, 0.0));
	World->Tick();
	EXPECT_EQ(Empty->GetCurrentVolume(), 0.0f);
	EXPECT_TRUE(FMath::IsFinite(Empty->GetFluidFill()));
}
