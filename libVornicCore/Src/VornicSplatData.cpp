#include "VornicSplatData.h"

#include "Vornic3DObject.h"
#include "VornicArchiveBase.h"
#include "VornicDocument.h"
#include "VornicGeneralEntityProxy.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace Vornic
{

namespace
{
std::atomic<int> s_liveCount{0};

float ReadFloat(const unsigned char* bytes)
{
	// Assembling the bits by shifts reads little-endian data on any host, and memcpy avoids
	// alignment and aliasing trouble. Bytes 00 00 80 3F become 1.0.
	const uint32_t bits = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
		(static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
	float value = 0.0f;
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}

constexpr float kOutlierFactor = 24.0f;
} // namespace

CVornicSplatData::CVornicSplatData(CVornicDocument* document)
	: CVornicGeneralEntity(document)
{
	++s_liveCount;
}

CVornicSplatData::CVornicSplatData(const CVornicSplatData& other)
	: CVornicGeneralEntity(other)
	, m_object(other.m_object)
	, m_format(other.m_format)
	, m_count(other.m_count)
	, m_payload(other.m_payload)
{
	// Copies count too, since the destructor decrements for every instance.
	++s_liveCount;
}

CVornicSplatData::~CVornicSplatData()
{
	--s_liveCount;
}

CVornicSplatData* CVornicSplatData::Create(CVornicDocument* document)
{
	return new CVornicSplatData(document);
}

int CVornicSplatData::LiveCount()
{
	return s_liveCount.load();
}

// A linear search; the first live match wins when several entities name the same object.
CVornicSplatData* CVornicSplatData::FindForObject(CVornic3DObject* object)
{
	if (object == nullptr || object->Document() == nullptr)
		return nullptr;
	// The document's general entities in the order they were stored.
	for (CVornicGeneralEntityProxy* proxy : object->Document()->GeneralEntityProxiesInOrder())
		if (auto* data = dynamic_cast<CVornicSplatData*>(proxy != nullptr ? proxy->Entity() : nullptr))
			if (!data->IsDeleted() && data->Object() == object)
				return data;
	return nullptr;
}

void CVornicSplatData::SetObject(CVornic3DObject* object)
{
	m_object = object != nullptr ? object->ID() : CVornicID();
}

CVornic3DObject* CVornicSplatData::Object() const
{
	return dynamic_cast<CVornic3DObject*>(m_object.Entity());
}

void CVornicSplatData::SetSplats(std::vector<unsigned char>&& data, unsigned int count, ESplatFormat format)
{
	m_payload = std::move(data);
	// A moved-from vector has unspecified contents, so clearing it guarantees the caller an empty
	// one.
	data.clear();
	m_count = count;
	m_format = format;
}

bool CVornicSplatData::AttachPayloadBlob(std::vector<unsigned char>&& blob)
{
	// The count must be in place before this call. Widening to 64 bits keeps the product from
	// wrapping at large counts.
	if (static_cast<uint64_t>(blob.size()) != static_cast<uint64_t>(m_count) * kRecordBytes)
	{
		// The swap releases the memory as well as the contents. A refused blob thus also drops the
		// previous payload, while the blob itself stays with the caller.
		std::vector<unsigned char>().swap(m_payload);
		return false;
	}
	m_payload = std::move(blob);
	blob.clear();
	return true;
}

const unsigned char* CVornicSplatData::PackedData() const
{
	// The empty test matters for a count of zero, where the sizes would agree.
	if (m_payload.empty() || static_cast<uint64_t>(m_payload.size()) != static_cast<uint64_t>(m_count) * kRecordBytes)
		return nullptr;
	return m_payload.data();
}

// Fills scale and rotation from one record and returns the splat's cutoff radius in standard
// deviations. The record holds the centre in bytes 0 to 11, scales in 12 to 23, opacity in 27 and
// the quaternion, w first, in 28 to 31.
float CVornicSplatData::DecodeRecordShape(const unsigned char* record, float* scale, float (*rotation)[3])
{
	scale[0] = ReadFloat(record + 12);
	scale[1] = ReadFloat(record + 16);
	scale[2] = ReadFloat(record + 20);
	// A flat splat gets a third axis of 5% of its smaller one; a NaN stays NaN.
	if (scale[2] <= 0.0f)
		scale[2] = 0.05f * (scale[0] > scale[1] ? scale[1] : scale[0]);

	float r[4];
	for (int i = 0; i < 4; ++i)
		r[i] = (static_cast<float>(record[28 + i]) - 128.0f) / 128.0f;
	const float n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
	float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
	// Byte 128 stands for 0 and byte 0 for -1. Only four bytes of 128 give a length this small,
	// since one step is already 1/128; they yield the identity instead of a division by zero.
	if (!(n < 1e-6f))
	{
		w = r[0] / n;
		x = r[1] / n;
		y = r[2] / n;
		z = r[3] / n;
	}
	rotation[0][0] = 1.0f - 2.0f * (y * y + z * z);
	rotation[0][1] = 2.0f * (x * y - w * z);
	rotation[0][2] = 2.0f * (x * z + w * y);
	rotation[1][0] = 2.0f * (x * y + w * z);
	rotation[1][1] = 1.0f - 2.0f * (x * x + z * z);
	rotation[1][2] = 2.0f * (y * z - w * x);
	rotation[2][0] = 2.0f * (x * z - w * y);
	rotation[2][1] = 2.0f * (y * z + w * x);
	rotation[2][2] = 1.0f - 2.0f * (x * x + y * y);

	// Standard deviations at which a Gaussian of peak opacity alpha/255 falls to 1/255.
	const float alpha = static_cast<float>(record[27]);
	// Opacity 255 gives about 3.33. Opacity 0 is raised to 1, whose logarithm is 0, so both give
	// radius 0 and the splat counts as a point.
	return std::sqrt(std::max(0.0f, 2.0f * std::log(std::max(1.0f, alpha))));
}

// Works in two passes: the first finds the median splat size, the second grows a box while
// limiting outliers. Without an object, valid data or splats it leaves the object's geometry
// alone.
void CVornicSplatData::BuildBoundsProxyGeometry()
{
	CVornic3DObject* object = Object();
	const unsigned char* data = PackedData();
	if (object == nullptr || data == nullptr || m_count == 0)
		return;
	const size_t count = m_count;

	std::vector<float> extents(count);
	float scale[3];
	float rotation[3][3];
	for (size_t i = 0; i < count; ++i)
	{
		const float k = DecodeRecordShape(data + i * kRecordBytes, scale, rotation);
		extents[i] = std::max(scale[2], std::max(scale[1], scale[0])) * k;
	}
	// Selection reorders its input, so it runs on a copy; extents must stay indexed by splat for
	// the second pass.
	std::vector<float> sorted = extents;
	// NaN extents (from damaged records) sort last so that the order stays total.
	std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count / 2), sorted.end(),
		[](float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
	const float median = sorted[count / 2];
	// With a median of 0.5, splats reaching beyond 12 are outliers. A zero or NaN median gives 0,
	// which turns the test off.
	const float threshold = median > 0.0f ? kOutlierFactor * median : 0.0f;

	// Starting from a real centre keeps the origin out of the box when the splats lie elsewhere.
	float lo[3] = {ReadFloat(data), ReadFloat(data + 4), ReadFloat(data + 8)};
	float hi[3] = {lo[0], lo[1], lo[2]};
	for (size_t j = 0; j < count; ++j)
	{
		const unsigned char* record = data + j * kRecordBytes;
		const float p[3] = {ReadFloat(record), ReadFloat(record + 4), ReadFloat(record + 8)};
		float half[3] = {0.0f, 0.0f, 0.0f};
		// An oversized splat adds only its centre.
		if (!(threshold > 0.0f && extents[j] > threshold))
		{
			const float k = DecodeRecordShape(record, scale, rotation);
			for (int a = 0; a < 3; ++a)
			{
				const float c0 = rotation[0][a] * scale[0];
				const float c1 = rotation[1][a] * scale[1];
				const float c2 = rotation[2][a] * scale[2];
				// The root of the summed squares is an ellipsoid's exact reach along axis a,
				// tighter than a sum of absolute values. Unrotated scales 1, 2, 3 with k = 2 reach
				// 2, 4, 6.
				half[a] = k * std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
			}
		}
		for (int a = 0; a < 3; ++a)
		{
			// Argument order matters: min and max return the first argument when the second is
			// NaN, so a damaged later record does not spoil the box.
			lo[a] = std::min(lo[a], p[a] - half[a]);
			hi[a] = std::max(hi[a], p[a] + half[a]);
		}
	}

	const float diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) + (hi[2] - lo[2]) * (hi[2] - lo[2]));
	// The minimum side follows the size of the cloud: a diagonal of 100 gives 0.001. A single
	// point falls back to 1e-5, so no side stays flat.
	const float epsilon = diagonal > 0.0f ? diagonal * 1e-5f : 1e-5f;
	for (int a = 0; a < 3; ++a)
	{
		if (hi[a] - lo[a] < epsilon)
		{
			const float centre = (lo[a] + hi[a]) * 0.5f;
			lo[a] = centre - epsilon * 0.5f;
			hi[a] = centre + epsilon * 0.5f;
		}
	}

	CVornicDocument* document = Document();
	CVornicGeometry* geometry = CVornicGeometry::Create(document);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(document, true);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(document);
	for (int i = 0; i < 8; ++i)
	{
		// The bits of i choose the low or high side per axis: i = 5 takes high X, low Y and high
		// Z.
		const double cx = (i & 1) != 0 ? hi[0] : lo[0];
		const double cy = (i & 2) != 0 ? hi[1] : lo[1];
		const double cz = (i & 4) != 0 ? hi[2] : lo[2];
		vertices->PushBack(cx, cy, cz);
		// A degenerate triangle per corner: the bounds without a visible surface.
		polygons->AddPolygon(i, i, i);
	}
	geometry->SetVerticiesTable(vertices);
	geometry->SetPolygonsTable(polygons);
	object->SetGeometry(geometry);
}

bool CVornicSplatData::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < kFirstVersion || !archive.OnBegin())
		return true;
	if (!CVornicGeneralEntity::ArchiveReadWrite(archive))
		return false;
	const bool idOk = archive.IsReaderArchive() ? m_object.ReadFromArchive(&archive) : m_object.WriteIntoArchive(&archive);
	if (!idOk)
		return false;
	int format = static_cast<int>(m_format);
	if (!archive.ReadWrite(format))
		return false;
	m_format = static_cast<ESplatFormat>(format);
	// On reading, this count is what AttachPayloadBlob later checks the bytes against.
	return archive.ReadWrite(m_count);
}

} // namespace Vornic
