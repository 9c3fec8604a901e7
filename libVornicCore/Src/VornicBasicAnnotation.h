#pragma once

#include "VornicBoundingBox.h"
#include "VornicColor.h"
#include "VornicFont.h"
#include "VornicPlane.h"
#include "VornicString.h"

#include <vector>

namespace Vornic
{

class CVornicDrawing;

enum enumAnnotationType : int
{
	eAnnotationType_LINEAR_DIMENSION = 0,
	eAnnotationType_RADIAL_DIMENSION = 1,
	eAnnotationType_ANGULAR_DIMENSION = 2,
	eAnnotationType_ORDINATE_DIMENSION = 3,
	eAnnotationType_TEXT = 4,
	eAnnotationType_GEOMETRICAL = 5,
	eAnnotationType_NONE = 6,
};

// Stored and archived as they stand; their rendering belongs to the client.
enum enumArrowType : int
{
	eArrowType_DEFAULT = 3,
};
enum enumTextJustification : int
{
	eTextJustification_DEFAULT = 1,
};
enum enumTextAlignment : int
{
	eTextAlignment_DEFAULT = 0,
};

// The look of an annotation: font, colour, arrow size and kind, number precision, text size.
class CVornicAnnotationStyle : public CVornicArchivable
{
public:
	CVornicAnnotationStyle();
	CVornicAnnotationStyle(const CVornicAnnotationStyle& other);
	CVornicAnnotationStyle& operator=(const CVornicAnnotationStyle& other);
	~CVornicAnnotationStyle() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	CVornicFont GetFont() const { return m_font; }
	void SetFont(CVornicFont font) { m_font = font; }
	CVornicColor GetColor() const { return m_color; }
	void SetColor(CVornicColor color) { m_color = color; }
	double GetArrowSize() const { return m_arrowSize; }
	void SetArrowSize(double size) { m_arrowSize = size; }
	enumArrowType GetArrowType() const { return m_arrowType; }
	void SetArrowType(enumArrowType type) { m_arrowType = type; }
	int GetPrecision() const { return m_precision; }
	void SetPrecision(int precision) { m_precision = precision; }
	double GetTextBaseSize() const { return m_textBaseSize; }
	void SetTextBaseSize(double size) { m_textBaseSize = size; }
	bool IsTextSizeFixed() const { return m_textSizeFixed; }
	void SetTextSizedFixed(bool fixed) { m_textSizeFixed = fixed; }

private:
	CVornicFont m_font;
	CVornicColor m_color;
	double m_arrowSize = 1.0;
	enumArrowType m_arrowType = eArrowType_DEFAULT;
	int m_precision = 3;
	double m_textBaseSize = 0.0;
	bool m_textSizeFixed = true;
};

// One annotation of one kind: definition points (point 0 is the text position), text, layout
// values, style and plane. It describes itself as a line drawing and places its text.
class CVornicBasicAnnotation : public CVornicReferenced
{
public:
	// A new annotation of the named kind, or null ("Geometrical" included).
	static CVornicBasicAnnotation* Create(CVornicString& kindName);

	CVornicBasicAnnotation();
	CVornicBasicAnnotation(const CVornicBasicAnnotation& other);
	~CVornicBasicAnnotation() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual void AsDrawing(CVornicDrawing& drawing);
	virtual void ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction, CVornic3DVertex& normal);
	virtual CVornicBasicAnnotation* CreateCopy() = 0;

	enumAnnotationType GetType() const { return m_type; }
	CVornicString GetTypeName() const { return m_typeName; }
	void GetDefintionPoints(std::vector<CVornic3DVertex>& out) const;
	void SetDefintionPoints(std::vector<CVornic3DVertex> points);
	void ClearDefintionPoints();
	void SetTextPosition(CVornic3DVertex position);
	CVornicString GetText() const { return m_text; }
	void SetText(CVornicString text) { m_text = text; }
	enumTextJustification GetTextJustification() const { return m_justification; }
	void SetTextJustification(enumTextJustification justification) { m_justification = justification; }
	enumTextAlignment GetTextAlignment() const { return m_alignment; }
	void SetTextAlignment(enumTextAlignment alignment) { m_alignment = alignment; }
	CVornicAnnotationStyle GetStyle() const { return m_style; }
	void SetStyle(CVornicAnnotationStyle style) { m_style = style; }
	CVornicPlane GetPlane() const { return m_plane; }
	void SetPlane(CVornicPlane plane) { m_plane = plane; }
	CVornicBoundingBox& BoundingBox();
	void InvalidateBoundingBox();

protected:
	// The payload shared by every kind.
	bool ArchiveBasicPart(CVornicArchiveBase& archive);
	// The arrow frame at the tip along x in the annotation plane.
	CVornicPlane ArrowFrame(const CVornic3DVertex& tip, const CVornic3DVertex& x) const;

	std::vector<CVornic3DVertex> m_points;
	CVornicString m_text;
	enumTextJustification m_justification = eTextJustification_DEFAULT;
	enumTextAlignment m_alignment = eTextAlignment_DEFAULT;
	CVornicAnnotationStyle m_style;
	CVornicPlane m_plane;
	enumAnnotationType m_type = eAnnotationType_NONE;
	CVornicString m_typeName;
	CVornicBoundingBox m_boundingBox;
};

// A kind without geometry of its own.
class CVornicGeometricalAnnotation : public CVornicBasicAnnotation
{
public:
	CVornicGeometricalAnnotation();
	CVornicGeometricalAnnotation(const CVornicGeometricalAnnotation& other);
	~CVornicGeometricalAnnotation() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornicBasicAnnotation* CreateCopy() override;
};

} // namespace Vornic
