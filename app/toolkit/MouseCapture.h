#pragma once

namespace zorvel {

// Ends any mouse capture and any slider drag in progress, without the
// slider reporting the end as a user scroll.
void ReleaseMouseCapture();

}  // namespace zorvel
