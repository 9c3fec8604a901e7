#include "glTFRuntimeModel.h"

#include "Misc/LimitSetting.h"

#include <cstring>

namespace glTFRuntime::Private
{
	int64 MaxAccessorCount()
	{
		static const TLimitSetting<int64> MaxCount(TEXT("VornicDocuments"), TEXT("MaxGltfAccessorCount"), 1 << 24, 1, 1 << 26);
		return MaxCount.Get();
	}

	namespace
	{
		int32 ComponentSize(int32 ComponentType)
		{
			switch (ComponentType)
			{
			case TINYGLTF_COMPONENT_TYPE_BYTE:
			case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
				return 1;
			case TINYGLTF_COMPONENT_TYPE_SHORT:
			case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
				return 2;
			case TINYGLTF_COMPONENT_TYPE_INT:
			case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
			case TINYGLTF_COMPONENT_TYPE_FLOAT:
				return 4;
			default:
				return 0;
			}
		}

		int32 TypeComponents(int32 Type)
		{
			switch (Type)
			{
			case TINYGLTF_TYPE_SCALAR:
				return 1;
			case TINYGLTF_TYPE_VEC2:
				return 2;
			case TINYGLTF_TYPE_VEC3:
				return 3;
			case TINYGLTF_TYPE_VEC4:
			case TINYGLTF_TYPE_MAT2:
				return 4;
			case TINYGLTF_TYPE_MAT3:
				return 9;
			case TINYGLTF_TYPE_MAT4:
				return 16;
			default:
				return 0;
			}
		}

		// A checked window of a buffer view: Count elements of ElementSize bytes, Stride apart.
		struct FView
		{
			const uint8* Data = nullptr;
			int64 Stride = 0;
		};

		bool ResolveView(const tinygltf::Model& Model, int32 ViewIndex, int64 ByteOffset, int64 Count, int64 ElementSize, bool bAllowStride, FView& Out, FString& OutError)
		{
			if (ViewIndex < 0 || ViewIndex >= int32(Model.bufferViews.size()))
			{
				OutError = TEXT("an accessor names a buffer view the file lacks");
				return false;
			}
			const tinygltf::BufferView& View = Model.bufferViews[size_t(ViewIndex)];
			if (View.buffer < 0 || View.buffer >= int32(Model.buffers.size()))
			{
				OutError = TEXT("a buffer view names a buffer the file lacks");
				return false;
			}
			const std::vector<unsigned char>& Bytes = Model.buffers[size_t(View.buffer)].data;
			const int64 BufferSize = int64(Bytes.size());
			const int64 ViewOffset = int64(View.byteOffset);
			const int64 ViewLength = int64(View.byteLength);
			if (ViewOffset < 0 || ViewLength < 0 || ViewOffset > BufferSize || ViewLength > BufferSize - ViewOffset)
			{
				OutError = TEXT("a buffer view lies outside its buffer");
				return false;
			}
			const int64 Stride = (bAllowStride && View.byteStride != 0) ? int64(View.byteStride) : ElementSize;
			if (Stride < ElementSize || Stride > 1024)
			{
				OutError = TEXT("a buffer view's stride is smaller than its elements");
				return false;
			}
			if (Count == 0)
			{
				Out.Data = Bytes.data() + ViewOffset;
				Out.Stride = Stride;
				return true;
			}
			if (ByteOffset < 0 || ByteOffset > ViewLength || (Count - 1) > (ViewLength - ByteOffset - ElementSize) / Stride || ViewLength - ByteOffset < ElementSize)
			{
				OutError = TEXT("an accessor reads past the end of its buffer view");
				return false;
			}
			Out.Data = Bytes.data() + ViewOffset + ByteOffset;
			Out.Stride = Stride;
			return true;
		}

		double ReadComponent(const uint8* P, int32 ComponentType, bool bNormalized)
		{
			switch (ComponentType)
			{
			case TINYGLTF_COMPONENT_TYPE_BYTE:
			{
				const int8 V = int8(*P);
				return bNormalized ? FMath::Max(double(V) / 127.0, -1.0) : double(V);
			}
			case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
				return bNormalized ? double(*P) / 255.0 : double(*P);
			case TINYGLTF_COMPONENT_TYPE_SHORT:
			{
				int16 V;
				std::memcpy(&V, P, 2);
				return bNormalized ? FMath::Max(double(V) / 32767.0, -1.0) : double(V);
			}
			case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
			{
				uint16 V;
				std::memcpy(&V, P, 2);
				return bNormalized ? double(V) / 65535.0 : double(V);
			}
			case TINYGLTF_COMPONENT_TYPE_INT:
			{
				int32 V;
				std::memcpy(&V, P, 4);
				return double(V);
			}
			case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
			{
				uint32 V;
				std::memcpy(&V, P, 4);
				return double(V);
			}
			case TINYGLTF_COMPONENT_TYPE_FLOAT:
			{
				float V;
				std::memcpy(&V, P, 4);
				return double(V);
			}
			default:
				return 0.0;
			}
		}

		// Reads the accessor as doubles (base data plus sparse substitutions).
		bool ReadDoubles(const tinygltf::Model& Model, int32 AccessorIndex, int32 NumComponents, TArray<double>& Out, FString& OutError)
		{
			Out.Reset();
			if (AccessorIndex < 0 || AccessorIndex >= int32(Model.accessors.size()))
			{
				OutError = TEXT("a reference to an accessor the file lacks");
				return false;
			}
			const tinygltf::Accessor& Accessor = Model.accessors[size_t(AccessorIndex)];
			const int32 CompSize = ComponentSize(Accessor.componentType);
			const int32 Comps = TypeComponents(Accessor.type);
			if (CompSize == 0 || Comps != NumComponents)
			{
				OutError = TEXT("an accessor has the wrong type or component type");
				return false;
			}
			const int64 Count = int64(Accessor.count);
			if (Count < 0 || Count > MaxAccessorCount())
			{
				OutError = TEXT("an accessor holds more elements than accepted");
				return false;
			}
			Out.SetNumZeroed(int32(Count * Comps));
			if (Accessor.bufferView >= 0)
			{
				FView View;
				if (!ResolveView(Model, Accessor.bufferView, int64(Accessor.byteOffset), Count, int64(CompSize) * Comps, true, View, OutError))
				{
					return false;
				}
				for (int64 i = 0; i < Count; ++i)
				{
					const uint8* Element = View.Data + i * View.Stride;
					for (int32 c = 0; c < Comps; ++c)
					{
						Out[int32(i * Comps + c)] = ReadComponent(Element + c * CompSize, Accessor.componentType, Accessor.normalized);
					}
				}
			}
			if (Accessor.sparse.isSparse)
			{
				const int64 SparseCount = Accessor.sparse.count;
				const int32 IndexSize = ComponentSize(Accessor.sparse.indices.componentType);
				if (SparseCount < 0 || SparseCount > Count || IndexSize == 0 || Accessor.sparse.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
				{
					OutError = TEXT("a sparse accessor is malformed");
					return false;
				}
				FView Indices;
				FView Values;
				if (!ResolveView(Model, Accessor.sparse.indices.bufferView, Accessor.sparse.indices.byteOffset, SparseCount, IndexSize, false, Indices, OutError)
					|| !ResolveView(Model, Accessor.sparse.values.bufferView, Accessor.sparse.values.byteOffset, SparseCount, int64(CompSize) * Comps, false, Values, OutError))
				{
					return false;
				}
				for (int64 s = 0; s < SparseCount; ++s)
				{
					const double Target = ReadComponent(Indices.Data + s * Indices.Stride, Accessor.sparse.indices.componentType, false);
					if (Target < 0 || Target >= double(Count))
					{
						OutError = TEXT("a sparse accessor names an element out of range");
						return false;
					}
					const int64 t = int64(Target);
					for (int32 c = 0; c < Comps; ++c)
					{
						Out[int32(t * Comps + c)] = ReadComponent(Values.Data + s * Values.Stride + c * CompSize, Accessor.componentType, Accessor.normalized);
					}
				}
			}
			else if (Accessor.bufferView < 0)
			{
				OutError = TEXT("an accessor without data");
				return false;
			}
			return true;
		}
	}

	int64 AccessorCount(const tinygltf::Model& Model, int32 AccessorIndex)
	{
		if (AccessorIndex < 0 || AccessorIndex >= int32(Model.accessors.size()))
		{
			return -1;
		}
		return int64(Model.accessors[size_t(AccessorIndex)].count);
	}

	bool ReadFloats(const tinygltf::Model& Model, int32 AccessorIndex, int32 NumComponents, TArray<float>& Out, FString& OutError)
	{
		TArray<double> Values;
		if (!ReadDoubles(Model, AccessorIndex, NumComponents, Values, OutError))
		{
			return false;
		}
		Out.SetNumUninitialized(Values.Num());
		for (int32 i = 0; i < Values.Num(); ++i)
		{
			if (!FMath::IsFinite(Values[i]))
			{
				OutError = TEXT("an accessor holds a number that is not finite");
				return false;
			}
			Out[i] = float(Values[i]);
		}
		return true;
	}

	bool ReadUInts(const tinygltf::Model& Model, int32 AccessorIndex, int32 NumComponents, TArray<uint32>& Out, FString& OutError)
	{
		if (AccessorIndex >= 0 && AccessorIndex < int32(Model.accessors.size()))
		{
			const int32 Type = Model.accessors[size_t(AccessorIndex)].componentType;
			if (Type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && Type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT && Type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
			{
				OutError = TEXT("an index accessor is not of unsigned integers");
				return false;
			}
			if (Model.accessors[size_t(AccessorIndex)].normalized)
			{
				OutError = TEXT("an index accessor is normalized");
				return false;
			}
		}
		TArray<double> Values;
		if (!ReadDoubles(Model, AccessorIndex, NumComponents, Values, OutError))
		{
			return false;
		}
		Out.SetNumUninitialized(Values.Num());
		for (int32 i = 0; i < Values.Num(); ++i)
		{
			Out[i] = uint32(Values[i]);
		}
		return true;
	}

	FMatrix NodeLocalMatrix(const tinygltf::Node& Node)
	{
		if (Node.matrix.size() == 16)
		{
			// glTF stores column-major matrices for column vectors: element (row r, col c) at c * 4 + r.
			// The row-vector form is its transpose: M[c][r] = matrix[c * 4 + r].
			FMatrix M;
			for (int32 c = 0; c < 4; ++c)
			{
				for (int32 r = 0; r < 4; ++r)
				{
					M.M[c][r] = Node.matrix[size_t(c * 4 + r)];
				}
			}
			return M;
		}
		FVector T(0, 0, 0);
		FQuat R(0, 0, 0, 1);
		FVector S(1, 1, 1);
		if (Node.translation.size() == 3)
		{
			T = FVector(Node.translation[0], Node.translation[1], Node.translation[2]);
		}
		if (Node.rotation.size() == 4)
		{
			R = FQuat(Node.rotation[0], Node.rotation[1], Node.rotation[2], Node.rotation[3]);
			R.Normalize();
		}
		if (Node.scale.size() == 3)
		{
			S = FVector(Node.scale[0], Node.scale[1], Node.scale[2]);
		}
		// The same arithmetic in both spaces: a right-handed glTF rotation written as a quaternion
		// rotates row vectors by the quaternion's matrix here.
		return FTransform(R, T, S).ToMatrixWithScale();
	}

	FVector3f FBasis::Position(const FVector3f& P) const
	{
		const FVector V = FVector(M.TransformVector(FVector(P)));
		return FVector3f(V * Scale);
	}

	FVector3f FBasis::Direction(const FVector3f& D) const
	{
		return FVector3f(FVector(M.TransformVector(FVector(D))));
	}

	FMatrix44f FBasis::Matrix(const FMatrix& GltfRowMatrix) const
	{
		// engine = Inverse(C) * G * C with C the basis and scale (translation scales, the linear part
		// is conjugated).
		FMatrix Lin3 = GltfRowMatrix;
		Lin3.M[3][0] = Lin3.M[3][1] = Lin3.M[3][2] = 0;
		FMatrix Linear = Inverse * Lin3 * M;
		const FVector T = FVector(M.TransformVector(FVector(GltfRowMatrix.M[3][0], GltfRowMatrix.M[3][1], GltfRowMatrix.M[3][2]))) * Scale;
		Linear.M[3][0] = T.X;
		Linear.M[3][1] = T.Y;
		Linear.M[3][2] = T.Z;
		Linear.M[0][3] = Linear.M[1][3] = Linear.M[2][3] = 0;
		Linear.M[3][3] = 1;
		return FMatrix44f(Linear);
	}

	FTransform FBasis::Transform(const FMatrix& GltfRowMatrix) const
	{
		return FTransform(FMatrix(Matrix(GltfRowMatrix)));
	}
}
