#pragma once
// The plain record in which a surface calibration can be stored as JSON; the field names are
// the JSON keys. Array fields that are absent in a file read as empty.

#include <cmath>
#include <string>
#include <vector>

namespace Duskvane::Interaction
{

struct SurfaceCalibrationData
{
    std::string kind = "SurfaceCalibration";
    std::string schema_version = "1.0.0";
    std::string id;                 // chosen by the writer
    std::string reference_space_id; // the tracking space the coordinates refer to
    std::vector<double> origin = {0.0, 0.0, 0.0};
    std::vector<double> axis_u = {1.0, 0.0, 0.0};
    std::vector<double> axis_v = {0.0, 0.0, 1.0};
    std::vector<double> normal = {0.0, 1.0, 0.0};
    std::vector<double> board_min_uv = {0.0, 0.0};
    std::vector<double> board_size_m = {0.6, 0.4};
    double contact_bias_left_m = std::nan(""); // measured contact level; NaN when not measured
    double contact_bias_right_m = std::nan("");
    bool validated_on_device = false;
    std::string created_at;
};

} // namespace Duskvane::Interaction
